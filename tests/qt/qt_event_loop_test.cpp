#include "qt/qt_event_loop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/window.h"
#include "test_signal.h"

namespace mc {
namespace {

constexpr MessageId kMsg = kFirstUserMessage + 1;

// Forwards to whatever the test has assigned. Calling an empty std::function throws, so set the
// handler before a timer or message can reach the window. The message id and LPARAM are not passed
// on.
class Probe : public Window {
public:
    explicit Probe(EventLoop& loop) : Window(loop) {}
    std::function<void(int)> onTimer;
    std::function<void(WPARAM)> onMessage;

protected:
    void OnTimer(int id) override { onTimer(id); }
    void OnMessage(MessageId, WPARAM w, LPARAM) override { onMessage(w); }
};

// Runs Qt's events until `done` holds or `timeoutMs` of real time have passed.
bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 30'000) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.hasExpired(timeoutMs)) loop.quit();
    });
    check.start(1);
    if (!done()) loop.exec();
    return done();
}

class QtLoopTest : public ::testing::Test {
protected:
    QtEventLoop loop;
    Probe a{loop};
    Probe b{loop};
    std::vector<std::string> log;
};

TEST_F(QtLoopTest, TimersFireInArmingOrderUntilKilled) {
    a.onTimer = [&](int id) {
        log.push_back("a" + std::to_string(id));
        if (log.size() >= 6) a.KillTimer(id);
    };
    b.onTimer = [&](int id) {
        log.push_back("b" + std::to_string(id));
        if (log.size() >= 6) b.KillTimer(id);
        a.KillTimer(9);  // due in the same wake-up, after this one: must never fire
    };
    // b is armed first although a was created first, so the expected "b1", "a2" can only come from
    // the arming order.
    b.SetTimer(1, 2);
    a.SetTimer(2, 2);
    a.SetTimer(9, 2);
    ASSERT_TRUE(SpinUntil([&] { return !a.TimerArmed(2) && !b.TimerArmed(1); }));
    const std::size_t fired = log.size();
    // The condition never holds, so this just runs events for 20 ms, ten periods of the 2 ms
    // timers, in which a killed timer would show itself.
    SpinUntil([] { return false; }, 20);
    EXPECT_EQ(log.size(), fired);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "b1");
    EXPECT_EQ(log[1], "a2");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a9"), 0);
}

TEST_F(QtLoopTest, PostedMessagesKeepOrderAndThoseToAGoneWindowAreDropped) {
    std::vector<WPARAM> seen;
    a.onMessage = [&](WPARAM w) { seen.push_back(w); };
    auto gone = std::make_unique<Probe>(loop);
    gone->onMessage = [&](WPARAM) { ADD_FAILURE() << "delivered to a destroyed window"; };
    gone->Post(kMsg, 0);
    gone.reset();
    a.Post(kMsg, 1);
    std::thread other([&] {
        for (WPARAM w = 2; w <= 100; ++w) loop.Post(a.Handle(), kMsg, w, 0);
    });
    other.join();
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 100; }));
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i + 1);
}

TEST_F(QtLoopTest, NestedModalKeepsTimersAndMessagesRunning) {
    Probe dialog(loop);
    int ticks = 0;
    // Three ticks, each posting a message; the third message ends the dialog. The timer stops
    // itself at the third tick, so a loaded machine cannot slip a fourth in.
    a.onTimer = [&](int) {
        if (++ticks == 3) a.KillTimer(1);
        a.Post(kMsg, ticks);
    };
    a.onMessage = [&](WPARAM w) {
        log.push_back("msg " + std::to_string(w));
        if (w == 3) dialog.Post(kMsg, 0);
    };
    dialog.onMessage = [&](WPARAM) { dialog.EndDialog(); };
    QTimer::singleShot(0, [&] { a.SetTimer(1, 1); });
    dialog.DoModal();
    EXPECT_FALSE(dialog.InModal());
    EXPECT_EQ(log, (std::vector<std::string>{"msg 1", "msg 2", "msg 3"}));
}

TEST_F(QtLoopTest, SendFromAnotherThreadBlocksUntilHandledOnTheLoopThread) {
    std::atomic<bool> returned{false};
    std::thread::id handledOn;
    a.onMessage = [&](WPARAM) {
        handledOn = std::this_thread::get_id();
        EXPECT_FALSE(returned.load());
    };
    std::thread sender([&] {
        loop.Send(a.Handle(), kMsg, 1, 0);
        returned = true;
    });
    ASSERT_TRUE(SpinUntil([&] { return returned.load(); }));
    sender.join();
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST_F(QtLoopTest, ServeCrossThreadSendsRunsOnlyTheSends) {
    std::vector<WPARAM> seen;
    a.onMessage = [&](WPARAM w) { seen.push_back(w); };
    a.Post(kMsg, 1);
    std::thread sender([&] { loop.Send(a.Handle(), kMsg, 2, 0); });
    while (seen.empty()) {
        loop.ServeCrossThreadSends();
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_EQ(seen, (std::vector<WPARAM>{2}));
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 2; }));
}

TEST_F(QtLoopTest, WatchHandleDeliversReadabilityUntilUnwatched) {
    TestSignal signal;
    int calls = 0;
    int seen = 0;
    int watch = loop.WatchHandle(signal.Handle(), true, false, [&](int events) {
        ++calls;
        seen = events;
        EXPECT_TRUE(signal.Take());
        loop.UnwatchHandle(watch);  // from inside its own callback
    });
    signal.Raise();
    EXPECT_TRUE(SpinUntil([&] { return calls != 0; }));
    EXPECT_EQ(seen, HandleReadable);
    signal.Raise();
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 1);
}

TEST_F(QtLoopTest, APausedWatchWaitsUntilAskedAgain) {
    TestSignal signal;
    int calls = 0;
    int watch = loop.WatchHandle(signal.Handle(), false, false, [&](int) {
        ++calls;
        EXPECT_TRUE(signal.Take());
    });
    signal.Raise();
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(calls, 0);
    loop.UpdateHandleWatch(watch, true, false);
    EXPECT_TRUE(SpinUntil([&] { return calls != 0; }));
    loop.UnwatchHandle(watch);
}

}  // namespace
}  // namespace mc
