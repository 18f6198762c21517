/*
 * Builds the wait box's texts and keeps the animation's phase in AppState, so it carries on from
 * one call to the next.
 */
#include "app/wait_frames.h"

#include <array>

namespace mc {

std::string WaitFrame(std::string_view verb, int phase) {
    static constexpr std::array<const char*, 3> kDots{" .    ", " . .  ", " . . ."};
    if (phase < 1 || phase > 3) phase = 3;
    return std::string(verb) + kDots[phase - 1];
}

std::string NextWaitText(AppState& state, std::string_view verb) {
    // Phase 3 gives 4, which wraps to 1.
    const int next = state.waitAnimPhase + 1;
    state.waitAnimPhase = static_cast<std::uint8_t>(next >= 4 ? 1 : next);
    return WaitFrame(verb, state.waitAnimPhase);
}

}  // namespace mc
