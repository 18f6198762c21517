#pragma once
// The common base of the loops that wait in the system's own wait (platform/handle_waiter.h):
// the message, send and timer queues, handle watches, the wake-up other threads use, and the
// stack of nested modal loops. The clock and what to do when idle are the derived loop's.

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "platform/handle_waiter.h"
#include "platform/loop_core.h"
#include "platform/timer_queue.h"

namespace mc {

class PollEventLoop : public EventLoop {
public:
    ~PollEventLoop() override;
    PollEventLoop(const PollEventLoop&) = delete;
    PollEventLoop& operator=(const PollEventLoop&) = delete;

    WindowId RegisterWindow(Window& window) override;
    void UnregisterWindow(WindowId id) override;

    void Post(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void Send(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void ServeCrossThreadSends() override;

    void SetTimer(WindowId window, int timerId, int intervalMs) override;
    void KillTimer(WindowId window, int timerId) override;
    bool TimerArmed(WindowId window, int timerId) const override;
    // How many timers the window has armed.
    int ArmedTimerCount(WindowId window) const { return timers_.ArmedCount(window); }

    void EndModal(Window& dialog) override;
    // Any thread. Ends every running modal loop as well as Run, as a quit message would.
    void Quit(int code) override;

    // Loop's thread. Runs until `done` holds (checked after every piece of work) or `maxMs`
    // have passed on the loop's clock; whether it holds. A pending quit does not end it.
    virtual bool RunUntil(const std::function<bool()>& done, std::int64_t maxMs) = 0;
    // Loop's thread. Runs the work that is ready now, waiting for none.
    virtual void RunReady() = 0;
    // Clears a pending quit and returns its code: whoever asked for it has seen every
    // nested loop end.
    int TakeQuit();

    int WatchHandle(WaitHandle handle, bool read, bool write, HandleCallback callback) override;
    void UpdateHandleWatch(int watchId, bool read, bool write) override;
    void UnwatchHandle(int watchId) override;

protected:
    PollEventLoop();

    // Runs one piece of ready work, in this priority: the sends other threads wait on, the
    // next posted message, the callbacks of ready handles, the first due timer or
    // action. False when nothing was ready.
    bool RunOneReady();
    // Waits up to `timeoutMs` (-1: no limit) for a watched handle or a wake-up, then
    // runs the callbacks of the ready handles; true when a callback ran or the loop was
    // woken.
    bool WaitForDescriptors(int timeoutMs);

    TimerQueue& Timers() { return timers_; }
    std::optional<std::int64_t> NextDue() const { return timers_.NextDue(); }

    // Modal frames, innermost last; a frame is addressed by its depth (1 = outermost).
    std::size_t PushModal(WindowId dialog);
    bool ModalEnded(std::size_t depth) const { return modals_[depth - 1].ended; }
    void PopModal() { modals_.pop_back(); }

    bool QuitPending() const { return quit_; }

private:
    struct Watch {
        WaitHandle handle = -1;
        bool read = false;
        bool write = false;
        std::shared_ptr<HandleCallback> callback;
    };
    struct ModalFrame {
        WindowId dialog = 0;
        bool ended = false;
    };

    bool OnLoopThread() const { return std::this_thread::get_id() == loopThread_; }
    void Wake();

    const std::thread::id loopThread_;
    HandleWaiter waiter_;
    WindowRegistry windows_;
    PostQueue posted_;
    SendQueue sends_;
    TimerQueue timers_;
    std::map<int, Watch> watches_;
    int nextWatchId_ = 1;
    std::vector<ModalFrame> modals_;
    std::atomic<bool> quit_{false};
    std::atomic<int> quitCode_{0};
};

}  // namespace mc
