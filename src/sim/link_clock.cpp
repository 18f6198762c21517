#include "sim/link_clock.h"

#include <algorithm>
#include <utility>

namespace mc::sim {

int LinkClock::Keep(std::function<void()> action) {
    const int id = nextId_++;
    actions_.emplace_back(id, std::move(action));
    return id;
}

void LinkClock::After(std::int64_t delayMs, std::function<void()> action) {
    SetTimer(Keep(std::move(action)), static_cast<int>(std::max<std::int64_t>(delayMs, 1)));
}

void LinkClock::Soon(std::function<void()> action) { Post(0, static_cast<WPARAM>(Keep(std::move(action)))); }

void LinkClock::TraceBytes(TraceKind kind, std::span<const std::uint8_t> bytes) const {
    if (TraceSink* trace = Loop().GetTrace()) trace->Record(kind, {}, bytes);
}

void LinkClock::OnTimer(int timerId) {
    // Stopped first, so the timer cannot fire again for an action that is already gone.
    KillTimer(timerId);
    Run(timerId);
}

void LinkClock::OnMessage(MessageId, WPARAM actionId, LPARAM) { Run(static_cast<int>(actionId)); }

void LinkClock::Run(int actionId) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [actionId](const auto& a) { return a.first == actionId; });
    if (it == actions_.end()) return;
    // Moved out and removed before the call, because the action may schedule another and so change
    // the list.
    std::function<void()> action = std::move(it->second);
    *it = std::move(actions_.back());
    actions_.pop_back();
    action();
}

}  // namespace mc::sim
