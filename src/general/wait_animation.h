#pragma once
// The wait box's animated progress texts: a verb and one to three dots, padded with blanks
// so that every frame of a verb has the same length.

#include <string>

#include "link/app_state.h"

namespace mc::general {

// The text the wait box opens with: all three dots.
inline std::string FullWaitText(const std::string& verb) { return verb + " . . ."; }

// Advances the shared phase (1, 2, 3, 1, ...) and returns its frame.
inline std::string NextWaitText(AppState& state, const std::string& verb) {
    static constexpr const char* kDots[] = {" .    ", " . .  ", " . . ."};
    const int next = state.waitAnimPhase + 1;
    state.waitAnimPhase = static_cast<std::uint8_t>(next >= 4 ? 1 : next);
    return verb + kDots[state.waitAnimPhase - 1];
}

}  // namespace mc::general
