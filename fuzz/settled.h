#pragma once
// How long a page script's virtual time may run. After the script a quiet spell lets every
// exchange end; a rig stops it once its page is settled (no box open, none of its timers
// armed but the periodic ones named) instead of running periodic timers for the whole spell.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "testing/virtual_event_loop.h"
#include "platform/window.h"

namespace mc::fuzz {

// A script spans at most this much virtual time, so that one long input cannot keep a page's
// periodic timers and slow exchanges running for minutes: twice the longest give-up of any
// page still fits, with room for what the script does around it.
inline constexpr std::int64_t kScriptSpanMs = 20'000;

// The script step "everything after happens 20 * (1 + t) ms later", kept within the span of
// a script that started at `start`.
inline std::int64_t LaterInScript(std::int64_t at, std::int64_t start, std::uint8_t t) {
    return std::min(at + 20 * (1 + t), start + kScriptSpanMs);
}

inline bool NoTimerArmed(const VirtualEventLoop& loop, const Window& window, std::initializer_list<int> periodic = {}) {
    const auto armedPeriodic = std::count_if(periodic.begin(), periodic.end(), [&](int id) { return window.TimerArmed(id); });
    return loop.ArmedTimerCount(window.Handle()) == armedPeriodic;
}

}  // namespace mc::fuzz
