#pragma once
// The simulated links' own timing. The event loop has timers only per window, so the links
// own this small window and turn its one-shot timers into actions at chosen virtual times.
// Actions due at the same time run in the order they were scheduled.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/trace_sink.h"
#include "platform/window.h"

namespace mc::sim {

class LinkClock : public Window {
public:
    explicit LinkClock(EventLoop& loop) : Window(loop) {}

    std::int64_t NowMs() const { return Loop().NowMs(); }
    // Runs `action` `delayMs` from now; the loop's timers fire no sooner than 1 ms ahead.
    void After(std::int64_t delayMs, std::function<void()> action);
    void At(std::int64_t timeMs, std::function<void()> action) { After(timeMs - NowMs(), std::move(action)); }
    // Runs `action` at this same time, once the handler running now has returned: what
    // another thread would do next.
    void Soon(std::function<void()> action);

    // Records bytes on the wire in the loop's trace, if it has one.
    void TraceBytes(TraceKind kind, std::span<const std::uint8_t> bytes) const;

protected:
    void OnTimer(int timerId) override;
    void OnMessage(MessageId, WPARAM actionId, LPARAM) override;

private:
    int Keep(std::function<void()> action);
    void Run(int actionId);

    int nextId_ = 1;
    // The actions waiting for their timers or posts: a handful at a time, so a flat list.
    std::vector<std::pair<int, std::function<void()>>> actions_;
};

}  // namespace mc::sim
