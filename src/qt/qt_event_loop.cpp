#include "qt/qt_event_loop.h"

#include <QEventLoop>
#include <algorithm>

#include "platform/window.h"

namespace mc {

QtEventLoop::QtEventLoop() : loopThread_(std::this_thread::get_id()) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { RunDueTimer(); });
}

QtEventLoop::~QtEventLoop() {
    sends_.Close();
    watches_.clear();
}

WindowId QtEventLoop::RegisterWindow(Window& window) { return windows_.Add(window); }

void QtEventLoop::UnregisterWindow(WindowId id) {
    windows_.Remove(id);
    timers_.DropWindow(id);
    ArmTimer();
    // Frames are only marked and their loops told to exit. Each RunModal still on the stack pops
    // its own frame, so erasing one here would make it pop another's.
    for (ModalFrame& frame : modals_)
        if (frame.dialog == id && !frame.ended) {
            frame.ended = true;
            frame.loop->exit();
        }
}

void QtEventLoop::Post(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) {
    LoopMessage message{target, msg, wParam, lParam};
    QMetaObject::invokeMethod(&context_, [this, message] { windows_.Deliver(message); }, Qt::QueuedConnection);
}

void QtEventLoop::Send(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) {
    LoopMessage message{target, msg, wParam, lParam};
    if (OnLoopThread()) {
        windows_.Deliver(message);
        return;
    }
    sends_.SendAndWait(message, [this] {
        QMetaObject::invokeMethod(&context_, [this] { ServeCrossThreadSends(); }, Qt::QueuedConnection);
    });
}

void QtEventLoop::ServeCrossThreadSends() {
    sends_.Serve([this](const LoopMessage& m) { windows_.Deliver(m); });
}

void QtEventLoop::SetTimer(WindowId window, int timerId, int intervalMs) {
    if (!windows_.Find(window)) return;
    timers_.Set(window, timerId, intervalMs, NowMs());
    ArmTimer();
}

void QtEventLoop::KillTimer(WindowId window, int timerId) {
    timers_.Kill(window, timerId);
    ArmTimer();
}

bool QtEventLoop::TimerArmed(WindowId window, int timerId) const { return timers_.Armed(window, timerId); }

void QtEventLoop::ArmTimer() {
    auto next = timers_.NextDue();
    if (!next) {
        timer_.stop();
        return;
    }
    // An overdue timer gives 0 and fires on the next pass of the loop. One due in 90 s is cut to
    // 60 s; that wake-up finds nothing due and arms again for the remaining 30 s.
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(*next - NowMs(), 0, 60'000)));
}

// One timer per wake-up, re-arming first: a handler that opens a modal keeps the others
// running, and a timer killed by an earlier handler is no longer in the queue.
void QtEventLoop::RunDueTimer() {
    auto due = timers_.TakeDue(NowMs());
    ArmTimer();
    if (!due) return;
    if (Window* window = windows_.Find(due->window)) window->DispatchTimer(due->timerId);
}

void QtEventLoop::RunModal(Window& dialog) {
    QEventLoop nested;
    modals_.push_back({dialog.Handle(), false, &nested});
    // exit() has no effect on a loop that has not started, so a modal opened after Quit must not
    // start one. The frame points to a loop on this stack and is valid only until the pop below,
    // which relies on modals returning innermost first.
    if (!quit_) nested.exec();
    modals_.pop_back();
}

void QtEventLoop::EndModal(Window& dialog) {
    // Searches from the innermost frame and skips those already ended. With dialog B open over A,
    // ending A marks its frame at once, but A's RunModal returns only after B's loop has finished
    // too.
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
        if (it->dialog == dialog.Handle() && !it->ended) {
            it->ended = true;
            it->loop->exit();
            return;
        }
    }
}

int QtEventLoop::Run() {
    QEventLoop loop;
    runLoop_ = &loop;
    // A Quit that came before Run makes it return at once with that code. The flag is cleared
    // afterwards so that the loop can be run again.
    if (!quit_) loop.exec();
    runLoop_ = nullptr;
    quit_ = false;
    return quitCode_;
}

void QtEventLoop::Quit(int code) {
    if (!OnLoopThread()) {
        QMetaObject::invokeMethod(&context_, [this, code] { Quit(code); }, Qt::QueuedConnection);
        return;
    }
    quit_ = true;
    quitCode_ = code;
    for (ModalFrame& frame : modals_) frame.loop->exit();
    if (runLoop_) runLoop_->exit();
}

int QtEventLoop::WatchHandle(WaitHandle handle, bool read, bool write, HandleCallback callback) {
    const int id = nextWatchId_++;
    HandleWatch& watch = watches_[id];
    watch.callback = std::make_shared<HandleCallback>(std::move(callback));
    watch.notifier = std::make_unique<HandleNotifier>(
        handle, read, write, [this, id](int events, bool gone) { RunHandleWatch(id, events, gone); });
    return id;
}

void QtEventLoop::UpdateHandleWatch(int watchId, bool read, bool write) {
    auto it = watches_.find(watchId);
    if (it != watches_.end()) it->second.notifier->Watch(read, write);
}

void QtEventLoop::UnwatchHandle(int watchId) { watches_.erase(watchId); }

void QtEventLoop::RunHandleWatch(int watchId, int events, bool gone) {
    auto it = watches_.find(watchId);
    if (it == watches_.end()) return;
    std::shared_ptr<HandleCallback> callback = it->second.callback;
    // A handle closed under its watch is reported once, then forgotten.
    if (gone) watches_.erase(it);
    (*callback)(events);
}

}  // namespace mc
