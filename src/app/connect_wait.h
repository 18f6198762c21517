#pragma once
// A check waiting for a TCP connect: it runs when the connect ends, or when the page's
// patience runs out first (a peer that never answers would otherwise keep it for the
// system's connect timeout). Timers are per window, so a window of its own leaves every
// page's timer ids free.

#include <functional>
#include <utility>

#include "platform/window.h"

namespace mc {

class ConnectWait : public Window {
public:
    explicit ConnectWait(EventLoop& loop) : Window(loop) {}

    // Keeps `check` for at most `patienceMs`.
    void Start(std::function<void()> check, int patienceMs) {
        check_ = std::move(check);
        SetTimer(kPatienceTimer, patienceMs);
    }
    // Forgets the check (its connect was replaced).
    void Drop() {
        KillTimer(kPatienceTimer);
        check_ = nullptr;
    }
    // Runs the check, if one waits.
    void Finish() {
        KillTimer(kPatienceTimer);
        if (check_) std::exchange(check_, nullptr)();
    }

protected:
    void OnTimer(int) override { Finish(); }

private:
    static constexpr int kPatienceTimer = 1;
    std::function<void()> check_;
};

}  // namespace mc
