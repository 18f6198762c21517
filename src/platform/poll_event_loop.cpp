#include "platform/poll_event_loop.h"

#include "platform/window.h"

namespace mc {

PollEventLoop::PollEventLoop() : loopThread_(std::this_thread::get_id()) {}

PollEventLoop::~PollEventLoop() { sends_.Close(); }

WindowId PollEventLoop::RegisterWindow(Window& window) { return windows_.Add(window); }

void PollEventLoop::UnregisterWindow(WindowId id) {
    windows_.Remove(id);
    timers_.DropWindow(id);
    // The frame is only marked, not removed, because running modal loops address their frames by
    // depth.
    for (ModalFrame& frame : modals_)
        if (frame.dialog == id) frame.ended = true;
}

void PollEventLoop::Wake() { waiter_.Wake(); }

void PollEventLoop::Post(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) {
    posted_.Push({target, msg, wParam, lParam});
    if (!OnLoopThread()) Wake();
}

void PollEventLoop::Send(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) {
    LoopMessage message{target, msg, wParam, lParam};
    if (OnLoopThread()) {
        windows_.Deliver(message);
        return;
    }
    sends_.SendAndWait(message, [this] { Wake(); });
}

void PollEventLoop::ServeCrossThreadSends() {
    sends_.Serve([this](const LoopMessage& m) { windows_.Deliver(m); });
}

void PollEventLoop::SetTimer(WindowId window, int timerId, int intervalMs) {
    // Timers are dropped when their window unregisters, so one armed for a window already gone
    // would never be cleaned up.
    if (!windows_.Find(window)) return;
    timers_.Set(window, timerId, intervalMs, NowMs());
}

void PollEventLoop::KillTimer(WindowId window, int timerId) { timers_.Kill(window, timerId); }

bool PollEventLoop::TimerArmed(WindowId window, int timerId) const { return timers_.Armed(window, timerId); }

std::size_t PollEventLoop::PushModal(WindowId dialog) {
    modals_.push_back({dialog, false});
    return modals_.size();
}

void PollEventLoop::EndModal(Window& dialog) {
    // Searched from the innermost frame outwards. Frames already ended are passed over, so a
    // second call for the same dialog ends its next outer frame, if it has one.
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
        if (it->dialog == dialog.Handle() && !it->ended) {
            it->ended = true;
            return;
        }
    }
}

void PollEventLoop::Quit(int code) {
    // The code is stored before the flag, so a loop that sees the quit pending also sees its code.
    quitCode_ = code;
    quit_ = true;
    if (!OnLoopThread()) Wake();
}

int PollEventLoop::TakeQuit() {
    quit_ = false;
    return quitCode_;
}

int PollEventLoop::WatchHandle(WaitHandle handle, bool read, bool write, HandleCallback callback) {
    int id = nextWatchId_++;
    watches_[id] = Watch{handle, read, write, std::make_shared<HandleCallback>(std::move(callback))};
    return id;
}

void PollEventLoop::UpdateHandleWatch(int watchId, bool read, bool write) {
    auto it = watches_.find(watchId);
    if (it == watches_.end()) return;
    it->second.read = read;
    it->second.write = write;
}

void PollEventLoop::UnwatchHandle(int watchId) { watches_.erase(watchId); }

bool PollEventLoop::RunOneReady() {
    // Each kind of work returns at once, so the next call starts again from the sends. A due timer
    // therefore waits as long as messages keep coming.
    if (sends_.Serve([this](const LoopMessage& m) { windows_.Deliver(m); })) return true;
    if (auto message = posted_.Pop()) {
        windows_.Deliver(*message);
        return true;
    }
    if (!watches_.empty() && WaitForDescriptors(0)) return true;
    if (auto due = timers_.TakeDue(NowMs())) {
        if (due->action) {
            due->action();
        } else if (Window* window = windows_.Find(due->window)) {
            window->DispatchTimer(due->timerId);
        }
        // A timer whose window has gone still counts as work, since TakeDue has already dealt with
        // it.
        return true;
    }
    return false;
}

bool PollEventLoop::WaitForDescriptors(int timeoutMs) {
    std::vector<HandleWaiter::Watched> watched;
    std::vector<int> ids;
    for (const auto& [id, watch] : watches_) {
        if (!watch.read && !watch.write) continue;  // a paused watch must not report hang-ups forever
        watched.push_back({watch.handle, watch.read, watch.write});
        ids.push_back(id);
    }
    std::vector<HandleWaiter::Ready> ready;
    // A wake-up taken here counts as work: the send or post behind it is served on the
    // caller's next round, which must not wait first.
    bool ran = waiter_.Wait(watched, timeoutMs, ready);
    for (const HandleWaiter::Ready& r : ready) {
        // An earlier callback may have removed or changed this watch.
        auto it = watches_.find(ids[r.index]);
        if (it == watches_.end()) continue;
        const Watch& watch = it->second;
        if (!watch.read && !watch.write) continue;
        if (r.events == 0) continue;
        std::shared_ptr<HandleCallback> callback = watch.callback;
        // A handle closed under its watch is reported once, then forgotten.
        if (r.gone) watches_.erase(it);
        (*callback)(r.events);
        ran = true;
    }
    return ran;
}

}  // namespace mc
