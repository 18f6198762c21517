#pragma once
// Window timers and one-shot actions on one clock, ordered by (due time, arm sequence):
// equal deadlines come out in the order they were armed. Loop's thread only. A program arms
// a few dozen timers at most and re-arms them all the time, so they sit in a flat table that
// is searched, and the actions in a heap: arming allocates nothing once the tables have grown.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace mc {

class TimerQueue {
public:
    // A due entry: a window timer (window != 0) or an action.
    struct Due {
        WindowId window = 0;
        int timerId = 0;
        std::function<void()> action;
    };

    // Periodic from `nowMs`; arming an armed (window, id) again restarts it. Intervals
    // below 1 ms count as 1 ms, so a zero interval cannot spin the loop.
    void Set(WindowId window, int timerId, int intervalMs, std::int64_t nowMs);
    void Kill(WindowId window, int timerId);
    bool Armed(WindowId window, int timerId) const;
    int ArmedCount(WindowId window) const;
    void DropWindow(WindowId window);

    void Schedule(std::int64_t atMs, std::function<void()> action);

    std::optional<std::int64_t> NextDue() const;
    // Takes the first entry due at or before `nowMs`; a window timer is re-armed from
    // `nowMs` before it is handed out, so its handler may kill or re-arm it.
    std::optional<Due> TakeDue(std::int64_t nowMs);

private:
    struct Order {
        std::int64_t dueMs;
        std::uint64_t sequence;
        auto operator<=>(const Order&) const = default;
    };
    struct Timer {
        WindowId window = 0;
        int timerId = 0;
        int intervalMs = 0;
        Order due;
    };
    struct Action {
        Order due;
        std::function<void()> run;
    };
    // Orders the heap so that its front is the earliest action.
    static bool LaterThan(const Action& a, const Action& b) { return a.due > b.due; }

    Order Next(std::int64_t dueMs) { return {dueMs, nextSequence_++}; }
    std::vector<Timer>::iterator Find(WindowId window, int timerId);
    std::vector<Timer>::const_iterator Find(WindowId window, int timerId) const;
    std::vector<Timer>::iterator EarliestTimer();

    std::vector<Timer> timers_;
    std::vector<Action> actions_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace mc
