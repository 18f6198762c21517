#pragma once
// The wait box's animated progress texts, shared by every page: a verb and one to three
// dots, the missing dots replaced by blanks so that every frame of a verb is equally long.

#include <string>
#include <string_view>

#include "link/app_state.h"

namespace mc {

// Frame `phase` (1..3) of `verb`; any other phase gives the three-dot frame.
std::string WaitFrame(std::string_view verb, int phase);

// The text the wait box opens with: all three dots.
inline std::string FullWaitText(std::string_view verb) { return WaitFrame(verb, 3); }

// One tick of a page's 500 ms animation timer: advances waitAnimPhase (1, 2, 3, 1, ...)
// and returns its frame.
std::string NextWaitText(AppState& state, std::string_view verb);

}  // namespace mc
