// The real loop on the steady clock: only what real waiting adds (waking from the system's
// wait for timers, handles and other threads); orderings are the virtual loop's tests.
#include "platform/real_event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "probe_window.h"
#include "test_signal.h"

namespace mc::real_event_loop {
namespace {

constexpr MessageId kMsg = kFirstUserMessage + 1;

class RealLoopTest : public ::testing::Test {
protected:
    RealEventLoop loop;
    std::vector<std::string> log;
    ProbeWindow window{loop, log};
};

TEST_F(RealLoopTest, PeriodicTimerWakesThePollUntilKilledAndQuitEndsRun) {
    int fired = 0;
    window.onTimer = [&](int) {
        if (++fired == 3) {
            window.KillTimer(1);
            loop.Quit(7);
        }
    };
    window.SetTimer(1, 2);
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(window.TimerArmed(1));
}

TEST_F(RealLoopTest, PostAndSendFromAnotherThreadWakeTheLoop) {
    std::atomic<bool> sendReturned{false};
    std::vector<WPARAM> seen;
    window.onMessage = [&](MessageId, WPARAM w) {
        seen.push_back(w);
        if (w == 2) {
            EXPECT_FALSE(sendReturned.load());
        }
        if (seen.size() == 2) loop.Quit(0);
    };
    std::thread other([&] {
        loop.Post(window.Handle(), kMsg, 1, 0);
        loop.Send(window.Handle(), kMsg, 2, 0);
        sendReturned = true;
    });
    EXPECT_EQ(loop.Run(), 0);
    other.join();
    std::sort(seen.begin(), seen.end());  // a send may overtake the post: sends are served first
    EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
}

// A watched handle makes every round look at the handles without waiting; a wake-up taken
// there must still count, or the send that caused it waits for some unrelated event.
TEST_F(RealLoopTest, EverySendFromAnotherThreadIsServedWhileAHandleIsWatched) {
    TestSignal idle;
    loop.WatchHandle(idle.Handle(), true, false, [](int) {});
    constexpr int kSends = 2000;
    int served = 0;
    window.onMessage = [&](MessageId, WPARAM) { ++served; };
    std::atomic<bool> sent{false};
    std::thread other([&] {
        for (int i = 0; i < kSends; ++i) loop.Send(window.Handle(), kMsg, 0, 0);
        sent = true;
    });
    // Nothing else would wake the loop: a lost wake-up stalls the sender. On a loaded machine
    // (Wine's wake-ups pass through its server) the sends may come slowly; what must never
    // happen is 10 s with none served. After 20 s of sends served the rest go unwatched.
    const auto start = std::chrono::steady_clock::now();
    while (served < kSends && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        const int before = served;
        if (!loop.RunUntil([&] { return served > before; }, 10'000)) {
            ADD_FAILURE() << served << " served, then none for 10 s";
            break;
        }
    }
    while (!sent) loop.ServeCrossThreadSends();
    other.join();
}

TEST_F(RealLoopTest, NestedModalRunsTimersAndEndsOnEndModal) {
    ProbeWindow dialog(loop, log);
    int ticks = 0;
    window.onTimer = [&](int) {
        if (++ticks == 2) dialog.Post(kMsg, 0);
    };
    dialog.onMessage = [&](MessageId, WPARAM) { dialog.EndDialog(); };
    window.SetTimer(1, 1);
    dialog.DoModal();
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(dialog.InModal());
}

TEST_F(RealLoopTest, AWatchedHandleWakesTheWait) {
    TestSignal signal;
    bool taken = false;
    loop.WatchHandle(signal.Handle(), true, false, [&](int events) {
        EXPECT_EQ(events, HandleReadable);
        taken = signal.Take();
    });
    std::thread raiser([&] { signal.Raise(); });
    EXPECT_TRUE(loop.RunUntil([&] { return taken; }, 5000));
    raiser.join();
}

TEST_F(RealLoopTest, RunUntilGivesUpAtItsTimeout) {
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 5));
    EXPECT_GE(loop.NowMs(), 5);
}

}  // namespace
}  // namespace mc::real_event_loop
