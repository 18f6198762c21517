#include "platform/handle_waiter.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace mc {

namespace {

WaitHandle MakeWakeEvent() {
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);  // auto-reset: one wait takes it
    if (event == nullptr) {
        // Without it no other thread could reach the loop: nothing sensible is left to do.
        std::fprintf(stderr, "event loop: CreateEvent failed (%lu)\n", ::GetLastError());
        std::abort();
    }
    return reinterpret_cast<WaitHandle>(event);
}

HANDLE AsHandle(WaitHandle handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

HandleWaiter::HandleWaiter() : wake_(MakeWakeEvent()) {}

HandleWaiter::~HandleWaiter() { ::CloseHandle(AsHandle(wake_)); }

void HandleWaiter::Wake() { ::SetEvent(AsHandle(wake_)); }

// WaitForMultipleObjects names the first signalled handle only; the others are looked at
// without waiting, so that one busy handle cannot keep the rest from being served.
bool HandleWaiter::Wait(const std::vector<Watched>& watched, int timeoutMs, std::vector<Ready>& ready) {
    ready.clear();
    std::vector<HANDLE> handles{AsHandle(wake_)};
    for (const Watched& w : watched) handles.push_back(AsHandle(w.handle));
    if (handles.size() > MAXIMUM_WAIT_OBJECTS) handles.resize(MAXIMUM_WAIT_OBJECTS);
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    const DWORD first = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, timeout);
    if (first == WAIT_TIMEOUT) return false;
    if (first == WAIT_FAILED) {
        // A handle closed under its watch: find it and report it once.
        for (std::size_t i = 1; i < handles.size(); ++i) {
            DWORD flags = 0;
            if (!::GetHandleInformation(handles[i], &flags)) ready.push_back({i - 1, HandleError, true});
        }
        return false;
    }
    const std::size_t signalled = first - WAIT_OBJECT_0;
    const bool woken = signalled == 0;
    for (std::size_t i = std::max<std::size_t>(signalled, 1); i < handles.size(); ++i) {
        if (i != signalled && ::WaitForSingleObject(handles[i], 0) != WAIT_OBJECT_0) continue;
        const Watched& w = watched[i - 1];
        ready.push_back({i - 1, (w.read ? HandleReadable : 0) | (w.write ? HandleWritable : 0), false});
    }
    return woken;
}

}  // namespace mc
