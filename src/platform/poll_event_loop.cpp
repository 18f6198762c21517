#include "platform/poll_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/window.h"

namespace mc {

namespace {

int MakeWakeFd() {
    int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        // Without it no other thread could reach the loop: nothing sensible is left to do.
        std::perror("event loop: eventfd");
        std::abort();
    }
    return fd;
}

short PollEvents(bool read, bool write) {
    return static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
}

}  // namespace

PollEventLoop::PollEventLoop() : loopThread_(std::this_thread::get_id()), wakeFd_(MakeWakeFd()) {}

PollEventLoop::~PollEventLoop() {
    sends_.Close();
    ::close(wakeFd_);
}

WindowId PollEventLoop::RegisterWindow(Window& window) { return windows_.Add(window); }

void PollEventLoop::UnregisterWindow(WindowId id) {
    windows_.Remove(id);
    timers_.DropWindow(id);
    for (ModalFrame& frame : modals_)
        if (frame.dialog == id) frame.ended = true;
}

void PollEventLoop::Wake() {
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing to do when the write fails.
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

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
    for (auto it = modals_.rbegin(); it != modals_.rend(); ++it) {
        if (it->dialog == dialog.Handle() && !it->ended) {
            it->ended = true;
            return;
        }
    }
}

void PollEventLoop::Quit(int code) {
    quitCode_ = code;
    quit_ = true;
    if (!OnLoopThread()) Wake();
}

int PollEventLoop::TakeQuit() {
    quit_ = false;
    return quitCode_;
}

int PollEventLoop::WatchFd(int fd, bool read, bool write, FdCallback callback) {
    int id = nextWatchId_++;
    watches_[id] = Watch{fd, read, write, std::make_shared<FdCallback>(std::move(callback))};
    return id;
}

void PollEventLoop::UpdateFdWatch(int watchId, bool read, bool write) {
    auto it = watches_.find(watchId);
    if (it == watches_.end()) return;
    it->second.read = read;
    it->second.write = write;
}

void PollEventLoop::UnwatchFd(int watchId) { watches_.erase(watchId); }

bool PollEventLoop::RunOneReady() {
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
        return true;
    }
    return false;
}

bool PollEventLoop::WaitForDescriptors(int timeoutMs) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    std::vector<int> ids;
    for (const auto& [id, watch] : watches_) {
        short events = PollEvents(watch.read, watch.write);
        if (events == 0) continue;  // a paused watch must not report hang-ups forever
        fds.push_back({watch.fd, events, 0});
        ids.push_back(id);
    }
    int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return false;  // time-out, or a signal: the caller looks again
    // A wake-up taken here counts as work: the send or post behind it is served on the
    // caller's next round, which must not wait first.
    bool ran = false;
    if (fds[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
        ran = true;
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
        short revents = fds[i].revents;
        if (revents == 0) continue;
        // An earlier callback may have removed or changed this watch.
        auto it = watches_.find(ids[i - 1]);
        if (it == watches_.end()) continue;
        const Watch& watch = it->second;
        if (!watch.read && !watch.write) continue;
        int events = ReadinessFromPoll(revents, watch.read, watch.write);
        if (events == 0) continue;
        std::shared_ptr<FdCallback> callback = watch.callback;
        // A descriptor closed under its watch is reported once, then forgotten.
        if ((revents & POLLNVAL) != 0) watches_.erase(it);
        (*callback)(events);
        ran = true;
    }
    return ran;
}

}  // namespace mc
