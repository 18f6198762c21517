#include "platform/handle_waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/poll_readiness.h"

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

HandleWaiter::HandleWaiter() : wake_(MakeWakeFd()) {}

HandleWaiter::~HandleWaiter() { ::close(static_cast<int>(wake_)); }

void HandleWaiter::Wake() {
    std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing to do when the write fails.
    [[maybe_unused]] ssize_t n = ::write(static_cast<int>(wake_), &one, sizeof one);
}

bool HandleWaiter::Wait(const std::vector<Watched>& watched, int timeoutMs, std::vector<Ready>& ready) {
    ready.clear();
    std::vector<pollfd> fds{{static_cast<int>(wake_), POLLIN, 0}};
    for (const Watched& w : watched) fds.push_back({static_cast<int>(w.handle), PollEvents(w.read, w.write), 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;  // time-out, or a signal
    bool woken = false;
    if (fds[0].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(static_cast<int>(wake_), &count, sizeof count);
        woken = true;
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
        const short revents = fds[i].revents;
        if (revents == 0) continue;
        const Watched& w = watched[i - 1];
        ready.push_back({i - 1, ReadinessFromPoll(revents, w.read, w.write), (revents & POLLNVAL) != 0});
    }
    return woken;
}

}  // namespace mc
