#pragma once
// Whether a window has nothing of its own left to happen: none of its timers is armed but
// the periodic ones named. A rig stops its quiet spell once its page is settled this way and
// no box is open, instead of running the page's periodic timers for the whole spell.

#include <initializer_list>

#include "platform/window.h"

namespace mc::fuzz {

inline constexpr int kHighestTimerId = 255;

inline bool NoTimerArmed(const Window& window, std::initializer_list<int> periodic = {}) {
    for (int id = 1; id <= kHighestTimerId; ++id) {
        bool isPeriodic = false;
        for (int p : periodic) isPeriodic = isPeriodic || p == id;
        if (!isPeriodic && window.TimerArmed(id)) return false;
    }
    return true;
}

}  // namespace mc::fuzz
