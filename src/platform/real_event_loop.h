#pragma once
// The loop of programs without a GUI (the simulator) and of real-time tests: the steady
// clock, and the system's wait until the next timer, a ready handle or a wake-up from another
// thread.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/poll_event_loop.h"

namespace mc {

class RealEventLoop final : public PollEventLoop {
public:
    RealEventLoop() : start_(std::chrono::steady_clock::now()) {}

    std::int64_t NowMs() const override;

    void RunModal(Window& dialog) override;
    int Run() override;

    bool RunUntil(const std::function<bool()>& done, std::int64_t maxMs) override;
    // What arrived while the caller was busy elsewhere (a session reading its next command)
    // is taken in.
    void RunReady() override;

private:
    // Sleeps in the system's wait until the next due timer, but at most `limitMs` (-1: no limit).
    void WaitForWork(std::int64_t limitMs);

    const std::chrono::steady_clock::time_point start_;
};

}  // namespace mc
