#include "sim/link_clock.h"

#include <algorithm>
#include <utility>

namespace mc::sim {

void LinkClock::After(std::int64_t delayMs, std::function<void()> action) {
    const int id = nextId_++;
    actions_.emplace_back(id, std::move(action));
    SetTimer(id, static_cast<int>(std::max<std::int64_t>(delayMs, 1)));
}

void LinkClock::TraceBytes(TraceKind kind, std::span<const std::uint8_t> bytes) const {
    if (Trace* trace = Loop().GetTrace()) trace->Record(kind, {}, bytes);
}

void LinkClock::OnTimer(int timerId) {
    KillTimer(timerId);
    auto it = std::find_if(actions_.begin(), actions_.end(), [timerId](const auto& a) { return a.first == timerId; });
    if (it == actions_.end()) return;
    std::function<void()> action = std::move(it->second);
    *it = std::move(actions_.back());
    actions_.pop_back();
    action();
}

}  // namespace mc::sim
