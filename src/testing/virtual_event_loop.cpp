/*
 * Drives timers, posts and scheduled actions on a virtual clock. RunModal, Run and RunToDeadline
 * share one pattern: run one ready piece of work, count it, and jump to the next due time only
 * when nothing is ready. They differ in what ends them. Nested loops share the clock and the step
 * count, so an outer loop must look at the time again after each piece of work.
 */
#include "testing/virtual_event_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/window.h"

namespace mc {

namespace {

constexpr long kRunawaySteps = 1'000'000;

}  // namespace

void VirtualEventLoop::Report(std::string text) {
    std::fprintf(stderr, "virtual loop: %s\n", text.c_str());
    problems_.push_back(std::move(text));
}

void VirtualEventLoop::AdvanceTo(std::int64_t ms) {
    // The clock never goes back, and a due time already reached leaves the step count alone, so
    // work that keeps falling due at the same time still counts as a runaway.
    if (ms <= nowMs_) return;
    nowMs_ = ms;
    stepsAtThisTime_ = 0;
}

bool VirtualEventLoop::Counted() {
    if (++stepsAtThisTime_ <= kRunawaySteps) return true;
    Report("runaway: more than " + std::to_string(kRunawaySteps) + " pieces of work at " +
           std::to_string(nowMs_) + " ms without the clock moving");
    // Starting afresh lets an enclosing loop go on after this one gives up, instead of reporting
    // again at its next step.
    stepsAtThisTime_ = 0;
    return false;
}

void VirtualEventLoop::RunModal(Window& dialog) {
    const std::size_t depth = PushModal(dialog.Handle());
    // Fixed at opening: with the default limit, a dialog opened at 500 still gets a timer due at
    // 3,600,500, but one due at 3,600,501 makes it stuck.
    const std::int64_t limitMs = nowMs_ + modalLimitMs_;
    auto stuck = [&](const char* why) {
        ++stuckModals_;
        Report("modal window " + std::to_string(dialog.Handle()) + " (template " +
               std::to_string(dialog.Template().resourceId) + ") stuck at " + std::to_string(nowMs_) +
               " ms: " + why);
    };
    // Quit is only looked at here, not taken, so the enclosing loops see it too and Run can return
    // its code.
    while (!ModalEnded(depth) && !QuitPending()) {
        if (RunOneReady()) {
            if (!Counted()) break;
            continue;
        }
        auto next = NextDue();
        if (!next) {
            stuck("nothing left to run");
            break;
        }
        if (*next > limitMs) {
            stuck("still open at the modal limit");
            break;
        }
        AdvanceTo(*next);
    }
    // Reached on every way out of the loop, stuck or not, so that each push has its pop.
    PopModal();
}

int VirtualEventLoop::Run() {
    while (!QuitPending()) {
        if (RunOneReady()) {
            if (!Counted()) return -1;
            continue;
        }
        auto next = NextDue();
        if (!next) {
            Report("Run: nothing left to run at " + std::to_string(nowMs_) + " ms and no Quit");
            return -1;
        }
        AdvanceTo(*next);
    }
    return TakeQuit();
}

bool VirtualEventLoop::RunToDeadline(std::int64_t deadlineMs, const std::function<bool()>& done) {
    for (;;) {
        // Checked before any work, so a condition that already holds returns without running
        // anything.
        if (done && done()) return true;
        if (nowMs_ > deadlineMs) return false;  // a nested modal went past it
        if (RunOneReady()) {
            if (!Counted()) return done && done();
            continue;
        }
        auto next = NextDue();
        // An entry due exactly at the deadline still runs; a later one is left for the next call.
        if (!next || *next > deadlineMs) break;
        AdvanceTo(*next);
    }
    AdvanceTo(deadlineMs);
    // Asked again because `done` may depend on the clock, which has just moved.
    return done && done();
}

void VirtualEventLoop::RunUntilIdle() { RunToDeadline(nowMs_, nullptr); }

void VirtualEventLoop::RunFor(std::int64_t ms) { RunToDeadline(nowMs_ + ms, nullptr); }

bool VirtualEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t maxMs) {
    return RunToDeadline(nowMs_ + maxMs, done);
}

void VirtualEventLoop::Schedule(std::int64_t atMs, std::function<void()> action) {
    Timers().Schedule(atMs, std::move(action));
}

bool VirtualEventLoop::WaitForIo(const std::function<bool()>& done, int realTimeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(realTimeoutMs);
    for (;;) {
        // Work and `done` come before the time check, so even a timeout of 0 gets one full pass.
        RunUntilIdle();
        if (done()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // In slices, so that a `done` changed by another thread without a wake-up is seen.
        WaitForDescriptors(static_cast<int>(std::min<std::int64_t>(left, 10)));
    }
}

}  // namespace mc
