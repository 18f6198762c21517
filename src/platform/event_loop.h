#pragma once
// The one user-interface thread: message queue, per-window timers, nested modal loops and
// readiness of waitable handles. Implementations: VirtualEventLoop (tests, virtual clock),
// RealEventLoop (poll on the wall clock, no GUI) and QtEventLoop (src/qt).

#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace mc {

class Window;
class TraceSink;

// What a loop can wait on: a file descriptor on POSIX, on Windows a HANDLE to a manual-reset
// event that whoever watches it resets (as WSAEnumNetworkEvents does). Each platform's
// sockets and port watch make the one their system knows.
using WaitHandle = std::intptr_t;

// Readiness bits reported for a watched handle. A Windows handle is only signalled or not:
// there the callback gets the bits its watch asked for.
enum HandleEvent : int { HandleReadable = 1, HandleWritable = 2, HandleError = 4 };

class EventLoop {
public:
    virtual ~EventLoop() = default;

    // Milliseconds since the loop was created, on the loop's own clock.
    virtual std::int64_t NowMs() const = 0;

    // Windows register themselves so that messages to a window that has gone are dropped.
    virtual WindowId RegisterWindow(Window& window) = 0;
    virtual void UnregisterWindow(WindowId id) = 0;

    // Any thread. Queued in order; dropped if the window is gone when it would be handled.
    virtual void Post(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) = 0;
    // Any thread. On the loop's thread the handler runs at once; from another thread the
    // caller blocks until the loop's thread has run it (or the loop has stopped).
    virtual void Send(WindowId target, MessageId msg, WPARAM wParam, LPARAM lParam) = 0;
    // Loop's thread: run the sends other threads are blocked on, and nothing else. Used while
    // waiting for a worker thread that may itself be blocked delivering to us.
    virtual void ServeCrossThreadSends() = 0;

    // Periodic until killed; arming an armed id again restarts it with the new interval.
    virtual void SetTimer(WindowId window, int timerId, int intervalMs) = 0;
    virtual void KillTimer(WindowId window, int timerId) = 0;
    virtual bool TimerArmed(WindowId window, int timerId) const = 0;

    // Nested loop: returns once EndModal has been called for this window.
    virtual void RunModal(Window& dialog) = 0;
    virtual void EndModal(Window& dialog) = 0;

    // Outermost loop: runs until Quit, returns its code.
    virtual int Run() = 0;
    virtual void Quit(int code) = 0;

    // Loop's thread. The callback runs on the loop's thread with HandleEvent bits while the
    // handle is ready for what was asked (asking for neither pauses the watch). Returns a
    // watch id (> 0).
    using HandleCallback = std::function<void(int events)>;
    virtual int WatchHandle(WaitHandle handle, bool read, bool write, HandleCallback callback) = 0;
    virtual void UpdateHandleWatch(int watchId, bool read, bool write) = 0;
    virtual void UnwatchHandle(int watchId) = 0;

    // Optional test trace; null in the program.
    TraceSink* GetTrace() const { return trace_; }
    void SetTrace(TraceSink* trace) { trace_ = trace; }

private:
    TraceSink* trace_ = nullptr;
};

}  // namespace mc
