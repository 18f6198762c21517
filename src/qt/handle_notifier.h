#pragma once
// One handle of the loop's watched on Qt's own event loop, the system's way: a descriptor
// through QSocketNotifier on POSIX, an event object through QWinEventNotifier on Windows
// (qt/posix, qt/win32).

#include <functional>
#include <memory>

#include "platform/event_loop.h"

namespace mc {

class HandleNotifier {
public:
    // HandleEvent bits while the handle is ready for what is watched; `gone` once when it was
    // closed under the watch, which is then over.
    using Ready = std::function<void(int events, bool gone)>;

    HandleNotifier(WaitHandle handle, bool read, bool write, Ready ready);
    // Safe from inside `ready`: Qt's part of the watch goes once its signal has returned.
    ~HandleNotifier();
    HandleNotifier(const HandleNotifier&) = delete;
    HandleNotifier& operator=(const HandleNotifier&) = delete;

    // Watching for neither pauses the watch.
    void Watch(bool read, bool write);

private:
    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace mc
