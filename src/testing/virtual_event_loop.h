#pragma once
// The loop of tests: a virtual clock that starts at 0 and moves only when nothing is ready,
// jumping straight to the next due timer or scheduled action. Fully deterministic as long
// as no other thread is involved; WaitForIo is for tests that mix in real descriptors or
// threads.
//
// Time rule for nested modal loops: a modal loop (RunModal) keeps running, jumping the
// clock from one due timer or action to the next, until its dialog ends, Quit is called,
// or it is stuck. It never looks at the deadline of a RunFor around it. The RunFor stops
// at its deadline once control is back at its level: if the modal took the clock past the
// deadline, RunFor returns at once and the clock stays where the modal left it.
//
// A modal loop is stuck when nothing is left to run at all, or when it would run longer
// than the modal limit (default one hour of virtual time, for dialogs that periodic
// timers keep alive). A stuck modal returns as if ended and is recorded in Problems().
// So is a runaway: a million pieces of work in a row without the clock moving.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/poll_event_loop.h"

namespace mc {

class VirtualEventLoop final : public PollEventLoop {
public:
    VirtualEventLoop() = default;

    std::int64_t NowMs() const override { return nowMs_; }

    void RunModal(Window& dialog) override;
    // Runs until Quit; returns its code, or -1 when nothing was left to run before it.
    int Run() override;

    // Everything ready now, without moving the clock.
    void RunUntilIdle();
    // Moves the clock `ms` forward, running everything that falls due on the way in time
    // order; the clock ends at now + ms (or later, see the rule above).
    void RunFor(std::int64_t ms);
    // Like RunFor(maxMs), but returns as soon as `done` holds (checked after every piece
    // of work); returns whether it holds.
    bool RunUntil(const std::function<bool()>& done, std::int64_t maxMs) override;
    // RunUntilIdle, for a caller that runs on either loop.
    void RunReady() override { RunUntilIdle(); }
    // A test's action at virtual time `atMs` (at once when that has passed). Actions and
    // timers due at the same time run in the order they were scheduled and armed; actions
    // run inside nested modal loops too, which is how a test acts on an open dialog.
    void Schedule(std::int64_t atMs, std::function<void()> action);
    // Waits in real time, up to `realTimeoutMs`, for `done`, running whatever becomes
    // ready (descriptors, sends and posts of other threads) without moving the clock;
    // `done` is checked after every wake-up and at least every 10 ms.
    bool WaitForIo(const std::function<bool()>& done, int realTimeoutMs);

    // Stuck modal loops and runaways, one line each, in the order they happened.
    const std::vector<std::string>& Problems() const { return problems_; }
    int StuckModals() const { return stuckModals_; }
    void SetModalLimitMs(std::int64_t ms) { modalLimitMs_ = ms; }

private:
    // Runs ready work and jumps to due entries up to `deadlineMs`; stops early once `done`
    // (if given) holds. Returns whether `done` holds.
    bool RunToDeadline(std::int64_t deadlineMs, const std::function<bool()>& done);
    // After a piece of work: false (and recorded) once the loop runs away.
    bool Counted();
    void AdvanceTo(std::int64_t ms);
    void Report(std::string text);

    std::atomic<std::int64_t> nowMs_{0};  // read by other threads too
    std::int64_t modalLimitMs_ = 3'600'000;
    long stepsAtThisTime_ = 0;
    std::vector<std::string> problems_;
    int stuckModals_ = 0;
};

}  // namespace mc
