#include "platform/timer_queue.h"

#include <algorithm>
#include <climits>

namespace mc {

TimerQueue::Order TimerQueue::Arm(std::int64_t dueMs, Entry entry) {
    Order order{dueMs, nextSequence_++};
    queue_.emplace(order, std::move(entry));
    return order;
}

void TimerQueue::Set(WindowId window, int timerId, int intervalMs, std::int64_t nowMs) {
    Kill(window, timerId);
    intervalMs = std::max(intervalMs, 1);
    timers_[{window, timerId}] = Arm(nowMs + intervalMs, Entry{window, timerId, intervalMs, {}});
}

void TimerQueue::Kill(WindowId window, int timerId) {
    auto it = timers_.find({window, timerId});
    if (it == timers_.end()) return;
    queue_.erase(it->second);
    timers_.erase(it);
}

bool TimerQueue::Armed(WindowId window, int timerId) const { return timers_.count({window, timerId}) != 0; }

std::vector<int> TimerQueue::ArmedIds(WindowId window) const {
    std::vector<int> ids;
    for (auto it = timers_.lower_bound({window, INT_MIN}); it != timers_.end() && it->first.first == window; ++it)
        ids.push_back(it->first.second);
    return ids;
}

void TimerQueue::DropWindow(WindowId window) {
    auto it = timers_.lower_bound({window, INT_MIN});
    while (it != timers_.end() && it->first.first == window) {
        queue_.erase(it->second);
        it = timers_.erase(it);
    }
}

void TimerQueue::Schedule(std::int64_t atMs, std::function<void()> action) {
    Arm(atMs, Entry{0, 0, 0, std::move(action)});
}

std::optional<std::int64_t> TimerQueue::NextDue() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.begin()->first.dueMs;
}

std::optional<TimerQueue::Due> TimerQueue::TakeDue(std::int64_t nowMs) {
    if (queue_.empty() || queue_.begin()->first.dueMs > nowMs) return std::nullopt;
    auto node = queue_.extract(queue_.begin());
    Entry& entry = node.mapped();
    if (entry.window == 0) return Due{0, 0, std::move(entry.action)};
    timers_[{entry.window, entry.timerId}] = Arm(nowMs + entry.intervalMs, entry);
    return Due{entry.window, entry.timerId, {}};
}

}  // namespace mc
