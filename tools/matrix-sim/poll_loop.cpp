/*
 * Runs timers and descriptor callbacks in turn on the calling thread until one of them calls Stop.
 * Each pass of Run first works off the due timers, then sleeps in ppoll until a descriptor is
 * ready or the next timer is due, then calls back the ready watches.
 */
#include "poll_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace mc::simprog {

std::int64_t PollLoop::NowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

int PollLoop::Watch(int fd, Action onReadable) {
    watches_.emplace(nextWatchId_, Watched{fd, std::move(onReadable)});
    return nextWatchId_++;
}

void PollLoop::Unwatch(int watchId) { watches_.erase(watchId); }

void PollLoop::RunDueTimers() {
    while (!stopped_ && !timers_.empty() && timers_.begin()->first <= NowUs()) {
        // Moved out and erased before the call, because the action may queue timers of its own.
        Action action = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        action();
    }
}

int PollLoop::Run() {
    while (!stopped_) {
        RunDueTimers();
        if (stopped_) break;

        std::vector<pollfd> fds;
        std::vector<int> ids;
        for (const auto& [id, watched] : watches_) {
            fds.push_back({watched.fd, POLLIN, 0});
            ids.push_back(id);
        }
        timespec wait{};
        timespec* timeout = nullptr;
        if (!timers_.empty()) {
            std::int64_t us = std::max<std::int64_t>(0, timers_.begin()->first - NowUs());
            // 1234567 us becomes 1 s and 234567000 ns.
            wait = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
            timeout = &wait;
        }
        if (::ppoll(fds.data(), fds.size(), timeout, nullptr) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        for (std::size_t i = 0; i < fds.size() && !stopped_; ++i) {
            if (fds[i].revents == 0) continue;
            // A callback may have removed this watch or others.
            auto it = watches_.find(ids[i]);
            if (it != watches_.end()) {
                // A copy, since the callback may unwatch itself and so destroy the stored function
                // while it runs.
                Action callback = it->second.onReadable;
                callback();
            }
        }
    }
    return code_;
}

}  // namespace mc::simprog
