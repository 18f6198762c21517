#pragma once
// The program's loop on Qt's own: one precise QTimer armed for the first due window timer,
// a nested QEventLoop per modal, a HandleNotifier per watched handle, and queued calls
// for posts and for waking the loop to serve other threads' sends. Create it on the GUI
// thread once the application object exists.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "platform/loop_core.h"
#include "platform/timer_queue.h"
#include "qt/handle_notifier.h"

class QEventLoop;

namespace mc {

class QtEventLoop final : public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    std::int64_t NowMs() const override { return clock_.elapsed(); }

    WindowId RegisterWindow(Window& window) override;
    void UnregisterWindow(WindowId id) override;

    void Post(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void Send(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) override;
    void ServeCrossThreadSends() override;

    void SetTimer(WindowId window, int timerId, int intervalMs) override;
    void KillTimer(WindowId window, int timerId) override;
    bool TimerArmed(WindowId window, int timerId) const override;

    void RunModal(Window& dialog) override;
    void EndModal(Window& dialog) override;

    int Run() override;
    // Any thread. Ends every running modal loop as well as Run.
    void Quit(int code) override;

    int WatchHandle(WaitHandle handle, bool read, bool write, HandleCallback callback) override;
    void UpdateHandleWatch(int watchId, bool read, bool write) override;
    void UnwatchHandle(int watchId) override;

private:
    struct HandleWatch {
        std::shared_ptr<HandleCallback> callback;
        std::unique_ptr<HandleNotifier> notifier;
    };
    struct ModalFrame {
        WindowId dialog = 0;
        bool ended = false;
        QEventLoop* loop = nullptr;
    };

    bool OnLoopThread() const { return std::this_thread::get_id() == loopThread_; }
    void ArmTimer();
    void RunDueTimer();
    void RunHandleWatch(int watchId, int events, bool gone);

    const std::thread::id loopThread_;
    QObject context_;  // receiver of every queued call and signal: they go with it
    QTimer timer_;
    QElapsedTimer clock_;
    WindowRegistry windows_;
    SendQueue sends_;
    TimerQueue timers_;
    std::map<int, HandleWatch> watches_;
    int nextWatchId_ = 1;
    std::vector<ModalFrame> modals_;
    QEventLoop* runLoop_ = nullptr;
    bool quit_ = false;
    int quitCode_ = 0;
};

}  // namespace mc
