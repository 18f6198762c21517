#pragma once
// Window timers and one-shot actions on one clock, ordered by (due time, arm sequence):
// equal deadlines come out in the order they were armed. Loop's thread only.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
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
    // The window's armed timers, lowest id first.
    std::vector<int> ArmedIds(WindowId window) const;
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
    struct Entry {
        WindowId window = 0;
        int timerId = 0;
        int intervalMs = 0;
        std::function<void()> action;
    };
    using TimerKey = std::pair<WindowId, int>;

    Order Arm(std::int64_t dueMs, Entry entry);

    std::map<Order, Entry> queue_;
    std::map<TimerKey, Order> timers_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace mc
