#include "testing/virtual_event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "probe_window.h"
#include "test_signal.h"

namespace mc {
namespace {

using Log = std::vector<std::string>;

constexpr MessageId kMsg = kFirstUserMessage + 1;

// The windows come last because they are built from the loop and keep a reference to the log.
class VirtualLoopTest : public ::testing::Test {
protected:
    VirtualEventLoop loop;
    Log log;
    ProbeWindow a{loop, log, "a"};
    ProbeWindow b{loop, log, "b"};
};

TEST_F(VirtualLoopTest, TimersArePeriodicUntilKilledAndRearmRestartsFromNow) {
    a.SetTimer(1, 100);
    loop.RunFor(350);
    a.SetTimer(1, 300);  // re-armed at 350: next at 650, not 400
    loop.RunFor(400);
    EXPECT_TRUE(a.TimerArmed(1));
    a.KillTimer(1);
    EXPECT_FALSE(a.TimerArmed(1));
    loop.RunFor(1000);
    EXPECT_EQ(log, (Log{"t=100 a timer 1", "t=200 a timer 1", "t=300 a timer 1", "t=650 a timer 1"}));
    // 350 + 400 + 1000: RunFor moves the clock to its end even when no timer is left.
    EXPECT_EQ(loop.NowMs(), 1750);
}

TEST_F(VirtualLoopTest, EqualDeadlinesFireInArmingOrder) {
    b.SetTimer(2, 100);
    loop.Schedule(100, [&] { log.push_back("t=100 action"); });
    a.SetTimer(1, 50);  // re-armed at 50 after b's and the action: last at 100
    a.SetTimer(3, 100);
    // Events due exactly at the end of the span still run, so everything armed for 100 is in the
    // log.
    loop.RunFor(100);
    EXPECT_EQ(log, (Log{"t=50 a timer 1", "t=100 b timer 2", "t=100 action", "t=100 a timer 3", "t=100 a timer 1"}));
}

TEST_F(VirtualLoopTest, TimerKilledByAnEarlierHandlerOfTheSameStepNeverFires) {
    a.SetTimer(1, 100);
    b.SetTimer(1, 100);
    // Both timers are due at 100 and a's was armed first, so b's is killed when already due and
    // must still not fire.
    a.onTimer = [&](int) { b.KillTimer(1); };
    loop.RunFor(500);
    EXPECT_EQ(log, (Log{"t=100 a timer 1", "t=200 a timer 1", "t=300 a timer 1", "t=400 a timer 1",
                        "t=500 a timer 1"}));
}

TEST_F(VirtualLoopTest, PostedMessagesKeepOrderAndThoseToAGoneWindowAreDropped) {
    auto gone = std::make_unique<ProbeWindow>(loop, log, "gone");
    gone->SetTimer(1, 10);
    a.onMessage = [&](MessageId, WPARAM w) {
        if (w == 1) a.Post(kMsg, 4);  // queued behind what is already waiting
    };
    a.Post(kMsg, 1);
    gone->Post(kMsg, 2);
    loop.Post(b.Handle(), kMsg, 3, 0);
    gone.reset();
    loop.RunFor(100);
    EXPECT_EQ(log, (Log{"t=0 a msg 1025 1", "t=0 b msg 1025 3", "t=0 a msg 1025 4"}));
}

TEST_F(VirtualLoopTest, PostedMessagesRunBeforeTimersDueAtTheSameTime) {
    loop.Schedule(100, [&] { b.Post(kMsg, 9); });
    a.SetTimer(1, 100);
    a.onTimer = [&](int) { a.KillTimer(1); };
    loop.RunFor(100);
    EXPECT_EQ(log, (Log{"t=100 b msg 1025 9", "t=100 a timer 1"}));
}

TEST_F(VirtualLoopTest, SendOnTheLoopThreadRunsAtOnce) {
    loop.Send(a.Handle(), kMsg, 5, 0);
    EXPECT_EQ(log, (Log{"t=0 a msg 1025 5"}));
}

TEST_F(VirtualLoopTest, SendFromAnotherThreadBlocksUntilHandledOnTheLoopThread) {
    std::atomic<bool> returned{false};
    std::thread::id handledOn;
    a.onMessage = [&](MessageId, WPARAM) {
        handledOn = std::this_thread::get_id();
        EXPECT_FALSE(returned.load());
    };
    std::thread sender([&] {
        loop.Send(a.Handle(), kMsg, 6, 0);
        returned = true;
    });
    EXPECT_TRUE(loop.WaitForIo([&] { return returned.load(); }, 5000));
    sender.join();
    EXPECT_EQ(handledOn, std::this_thread::get_id());
    EXPECT_EQ(log, (Log{"t=0 a msg 1025 6"}));
}

TEST_F(VirtualLoopTest, ServeCrossThreadSendsRunsTheSendsAndNothingElse) {
    b.Post(kMsg, 2);
    loop.Schedule(0, [&] { log.push_back("action"); });
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        loop.Send(a.Handle(), kMsg, 7, 0);
        returned = true;
    });
    while (log.empty()) {
        loop.ServeCrossThreadSends();
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(log, (Log{"t=0 a msg 1025 7"}));
}

// A dialog that ends itself when told to.
class ModalTest : public VirtualLoopTest {
protected:
    // A wParam of 99 closes the dialog; other messages are just logged.
    ModalTest() { dialog.onMessage = [&](MessageId, WPARAM w) { if (w == 99) dialog.EndDialog(); }; }
    ProbeWindow dialog{loop, log, "dialog"};
};

TEST_F(ModalTest, NestedModalKeepsTimersAndMessagesRunningAndReturnsOnEnd) {
    a.SetTimer(1, 100);
    a.onTimer = [&](int) {
        a.Post(kMsg, static_cast<WPARAM>(loop.NowMs()));
        if (loop.NowMs() == 300) dialog.Post(kMsg, 99);
    };
    dialog.DoModal();
    log.push_back("returned");
    EXPECT_FALSE(dialog.InModal());
    EXPECT_EQ(log, (Log{"t=100 a timer 1", "t=100 a msg 1025 100", "t=200 a timer 1", "t=200 a msg 1025 200",
                        "t=300 a timer 1", "t=300 a msg 1025 300", "t=300 dialog msg 1025 99", "returned"}));
    EXPECT_EQ(loop.NowMs(), 300);
    EXPECT_TRUE(loop.Problems().empty());
}

TEST_F(ModalTest, ScheduledActionsRunAtTheirTimeInsideAModal) {
    bool openAtAction = false;
    // With no timers or messages about, the modal loop itself has to move the clock to 500 and run
    // the action.
    loop.Schedule(500, [&] {
        openAtAction = dialog.InModal();
        log.push_back("t=" + std::to_string(loop.NowMs()) + " action");
        dialog.EndDialog();
    });
    dialog.DoModal();
    EXPECT_TRUE(openAtAction);
    EXPECT_EQ(log, (Log{"t=500 action"}));
}

TEST_F(ModalTest, ModalInsideRunForMayPassTheDeadlineAndRunForStopsThere) {
    // At 50 a handler opens the dialog; its timer closes it at 1550, past RunFor's 100.
    a.SetTimer(1, 50);
    a.onTimer = [&](int) {
        a.KillTimer(1);
        dialog.SetTimer(5, 1500);
        dialog.DoModal();
        log.push_back("t=" + std::to_string(loop.NowMs()) + " modal returned");
    };
    dialog.onTimer = [&](int) {
        dialog.KillTimer(5);
        dialog.EndDialog();
    };
    // Ticks at 700 and 1400 show that the modal loop serves other windows beyond the end of the
    // outer RunFor.
    b.SetTimer(2, 700);
    loop.RunFor(100);
    EXPECT_EQ(log, (Log{"t=50 a timer 1", "t=700 b timer 2", "t=1400 b timer 2", "t=1550 dialog timer 5",
                        "t=1550 modal returned"}));
    // RunFor was to stop at 100, but the clock is not turned back after the modal took it to 1550.
    EXPECT_EQ(loop.NowMs(), 1550);
    loop.RunFor(600);  // from where the modal left the clock
    EXPECT_EQ(log.back(), "t=2100 b timer 2");
    EXPECT_EQ(loop.NowMs(), 2150);
}

TEST_F(ModalTest, StuckModalIsReportedAndReturns) {
    struct Case {
        const char* name;
        bool periodicTimer;
        const char* why;
    };
    for (const Case& c : {Case{"nothing to run", false, "nothing left to run"},
                          Case{"kept alive by a timer", true, "still open at the modal limit"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own loop, so the counts of stuck modals and problems start from zero.
        VirtualEventLoop own;
        Log ownLog;
        ProbeWindow stuck(own, ownLog);
        own.SetModalLimitMs(10'000);
        // With a tick every 1000 the loop never runs dry, so the limit of 10,000 has to end the
        // modal. Without the timer there is no event to wait for.
        if (c.periodicTimer) stuck.SetTimer(1, 1000);
        stuck.DoModal();
        EXPECT_FALSE(stuck.InModal());
        EXPECT_EQ(own.StuckModals(), 1);
        ASSERT_EQ(own.Problems().size(), 1u);
        EXPECT_NE(own.Problems()[0].find(c.why), std::string::npos) << own.Problems()[0];
        EXPECT_LE(own.NowMs(), 10'000);
    }
}

TEST_F(ModalTest, QuitEndsTheModalLoopsAndRun) {
    ProbeWindow inner(loop, log, "inner");
    dialog.onTimer = [&](int) {
        dialog.KillTimer(1);
        inner.DoModal();
        log.push_back("inner returned");
    };
    inner.onMessage = [&](MessageId, WPARAM) { loop.Quit(3); };
    dialog.SetTimer(1, 10);
    loop.Schedule(20, [&] { inner.Post(kMsg, 0); });
    loop.Schedule(0, [&] { dialog.DoModal(); log.push_back("dialog returned"); });
    EXPECT_EQ(loop.Run(), 3);
    EXPECT_EQ(log, (Log{"t=10 dialog timer 1", "t=20 inner msg 1025 0", "inner returned", "dialog returned"}));
    EXPECT_TRUE(loop.Problems().empty());
}

TEST_F(VirtualLoopTest, RunawayLoopIsReportedInsteadOfHanging) {
    a.onMessage = [&](MessageId, WPARAM) { a.Post(kMsg, 0); };
    a.Post(kMsg, 0);
    loop.RunUntilIdle();
    ASSERT_EQ(loop.Problems().size(), 1u);
    EXPECT_NE(loop.Problems()[0].find("runaway"), std::string::npos);
}

TEST_F(VirtualLoopTest, RunUntilStopsWhenDoneOrAtItsLimit) {
    a.SetTimer(1, 100);
    EXPECT_TRUE(loop.RunUntil([&] { return log.size() == 3; }, 1000));
    EXPECT_EQ(loop.NowMs(), 300);
    // The limit counts from the current time: 300 + 250 = 550.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 250));
    EXPECT_EQ(loop.NowMs(), 550);
}

class SignalTest : public VirtualLoopTest {
protected:
    TestSignal signal;
};

// Reported again and again while ready: the second call takes it.
TEST_F(SignalTest, WatchHandleDeliversReadinessWhileAsked) {
    std::vector<int> seen;
    int watch = loop.WatchHandle(signal.Handle(), true, false, [&](int events) {
        seen.push_back(events);
        if (seen.size() % 2 == 0) {
            EXPECT_TRUE(signal.Take());
        }
    });
    loop.RunUntilIdle();
    EXPECT_TRUE(seen.empty());
    signal.Raise();
    loop.RunUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{HandleReadable, HandleReadable}));
    loop.UpdateHandleWatch(watch, false, false);
    signal.Raise();
    loop.RunUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
    loop.UnwatchHandle(watch);
}

TEST_F(SignalTest, WaitForIoWakesForAnotherThreadWithoutMovingTheClock) {
    bool readable = false;
    loop.WatchHandle(signal.Handle(), true, false, [&](int) { readable = signal.Take(); });
    a.SetTimer(1, 100);
    std::thread raiser([&] { signal.Raise(); });
    EXPECT_TRUE(loop.WaitForIo([&] { return readable; }, 5000));
    raiser.join();
    EXPECT_EQ(loop.NowMs(), 0);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace mc
