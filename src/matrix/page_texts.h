#pragma once
// What the Matrix page says to the operator, and its wait box animation.

#include "app/exchange.h"
#include "matrix/matrix_ids.h"

namespace mc::matrix {

inline constexpr const char* kConnectFailed = "Connect to Matrix failed!";
inline constexpr const char* kOpenComFailed = "Open COM failed!";
inline constexpr const char* kTimeOut = "Time out!";
inline constexpr const char* kStandby = "Matrix is in standby mode!";
inline constexpr const char* kPreviousTooltip = "Previous input";
inline constexpr const char* kNextTooltip = "Next input";

// "Please wait . . ." with one to three dots, a frame every 500 ms.
inline constexpr WaitAnimation kPageWait{kWaitAnimTimer, "Please wait"};

}  // namespace mc::matrix
