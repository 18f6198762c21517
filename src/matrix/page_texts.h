#pragma once
// What the Matrix page says to the operator beside the common notices, and its wait box
// animation.

#include "app/exchange.h"
#include "app/notices.h"
#include "matrix/matrix_ids.h"

namespace mc::matrix {

inline constexpr const char* kPreviousTooltip = "Previous input";
inline constexpr const char* kNextTooltip = "Next input";

// "Please wait . . ." with one to three dots, a frame every 500 ms.
inline constexpr WaitAnimation kPageWait{kWaitAnimTimer, "Please wait"};

}  // namespace mc::matrix
