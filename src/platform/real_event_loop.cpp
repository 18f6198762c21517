#include "platform/real_event_loop.h"

#include <algorithm>

#include "platform/window.h"

namespace mc {

std::int64_t RealEventLoop::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now() - start_).count();
}

void RealEventLoop::WaitForWork(std::int64_t limitMs) {
    std::int64_t timeoutMs = limitMs;
    if (auto next = NextDue()) {
        std::int64_t untilDue = std::max<std::int64_t>(*next - NowMs(), 0);
        // With a timer due in 250 ms, no limit (-1) gives 250 and a limit of 100 gives 100.
        timeoutMs = timeoutMs < 0 ? untilDue : std::min(timeoutMs, untilDue);
    }
    // The cap keeps the value within int; waking early is harmless because the callers loop. -1
    // passes unchanged.
    WaitForDescriptors(static_cast<int>(std::min<std::int64_t>(timeoutMs, 60'000)));
}

void RealEventLoop::RunModal(Window& dialog) {
    const std::size_t depth = PushModal(dialog.Handle());
    while (!ModalEnded(depth) && !QuitPending())
        if (!RunOneReady()) WaitForWork(-1);
    PopModal();
}

int RealEventLoop::Run() {
    while (!QuitPending())
        if (!RunOneReady()) WaitForWork(-1);
    return TakeQuit();
}

bool RealEventLoop::RunUntil(const std::function<bool()>& done, std::int64_t maxMs) {
    const std::int64_t deadline = NowMs() + maxMs;
    while (!done()) {
        std::int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        if (!RunOneReady()) WaitForWork(left);
    }
    return true;
}

void RealEventLoop::RunReady() {
    while (RunOneReady()) {
    }
}

}  // namespace mc
