#pragma once
// The system's wait under a loop: sleeps until one of the watched handles is ready, another
// thread wakes the loop, or the time runs out. POSIX: poll() with an eventfd to wake it.
// Windows: WaitForMultipleObjects with an event to wake it.

#include <vector>

#include "platform/event_loop.h"

namespace mc {

class HandleWaiter {
public:
    struct Watched {
        WaitHandle handle;
        bool read;
        bool write;
    };
    struct Ready {
        std::size_t index;  // into the watched list
        int events;         // HandleEvent bits
        bool gone;          // the handle was closed under its watch: forget the watch
    };

    HandleWaiter();
    ~HandleWaiter();
    HandleWaiter(const HandleWaiter&) = delete;
    HandleWaiter& operator=(const HandleWaiter&) = delete;

    // Any thread: ends the wait under way, or the next one.
    void Wake();
    // Waits up to `timeoutMs` (-1: no limit) and lists what is ready in `ready`. True when
    // the loop was woken (the wake-up is taken).
    bool Wait(const std::vector<Watched>& watched, int timeoutMs, std::vector<Ready>& ready);

private:
    const WaitHandle wake_;
};

}  // namespace mc
