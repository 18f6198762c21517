/*
 * Keeps window timers in an unsorted vector and one-shot actions in a heap, and lets TakeDue hand
 * both out in one common order. Next stamps a deadline with a fresh sequence number whenever an
 * entry is armed or re-armed, which settles ties between the two tables. NextDue tells how long
 * the loop may wait and changes nothing.
 */
#include "platform/timer_queue.h"

#include <algorithm>

namespace mc {

std::vector<TimerQueue::Timer>::iterator TimerQueue::Find(WindowId window, int timerId) {
    return std::find_if(timers_.begin(), timers_.end(),
                        [&](const Timer& t) { return t.window == window && t.timerId == timerId; });
}

std::vector<TimerQueue::Timer>::const_iterator TimerQueue::Find(WindowId window, int timerId) const {
    return const_cast<TimerQueue&>(*this).Find(window, timerId);
}

std::vector<TimerQueue::Timer>::iterator TimerQueue::EarliestTimer() {
    return std::min_element(timers_.begin(), timers_.end(),
                            [](const Timer& a, const Timer& b) { return a.due < b.due; });
}

void TimerQueue::Set(WindowId window, int timerId, int intervalMs, std::int64_t nowMs) {
    intervalMs = std::max(intervalMs, 1);
    // A restart takes a new sequence number too, so the timer goes behind others already armed for
    // the same millisecond.
    const Order due = Next(nowMs + intervalMs);
    if (auto it = Find(window, timerId); it != timers_.end()) {
        it->intervalMs = intervalMs;
        it->due = due;
    } else {
        timers_.push_back({window, timerId, intervalMs, due});
    }
}

void TimerQueue::Kill(WindowId window, int timerId) {
    if (auto it = Find(window, timerId); it != timers_.end()) timers_.erase(it);
}

bool TimerQueue::Armed(WindowId window, int timerId) const { return Find(window, timerId) != timers_.end(); }

int TimerQueue::ArmedCount(WindowId window) const {
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [window](const Timer& t) { return t.window == window; }));
}

void TimerQueue::DropWindow(WindowId window) {
    std::erase_if(timers_, [window](const Timer& t) { return t.window == window; });
}

void TimerQueue::Schedule(std::int64_t atMs, std::function<void()> action) {
    actions_.push_back({Next(atMs), std::move(action)});
    std::push_heap(actions_.begin(), actions_.end(), LaterThan);
}

std::optional<std::int64_t> TimerQueue::NextDue() const {
    std::optional<Order> next;
    if (!actions_.empty()) next = actions_.front().due;
    for (const Timer& t : timers_)
        if (!next || t.due < *next) next = t.due;
    if (!next) return std::nullopt;
    return next->dueMs;
}

std::optional<TimerQueue::Due> TimerQueue::TakeDue(std::int64_t nowMs) {
    const auto timer = EarliestTimer();
    // Sequence numbers differ, so a timer and an action never compare equal here.
    const bool timerFirst = timer != timers_.end() && (actions_.empty() || timer->due < actions_.front().due);
    if (timerFirst) {
        // When the earliest entry is not due yet, no action can be either.
        if (timer->due.dueMs > nowMs) return std::nullopt;
        // Counts from nowMs, not from the missed deadline: a 10 ms timer due at 100 but taken at
        // 135 is next due at 145, and the ticks between are not made up.
        timer->due = Next(nowMs + timer->intervalMs);
        return Due{timer->window, timer->timerId, {}};
    }
    if (actions_.empty() || actions_.front().due.dueMs > nowMs) return std::nullopt;
    // pop_heap moves the earliest action to the back, where its function can be moved out before
    // the slot goes.
    std::pop_heap(actions_.begin(), actions_.end(), LaterThan);
    Due due{0, 0, std::move(actions_.back().run)};
    actions_.pop_back();
    return due;
}

}  // namespace mc
