#pragma once
// A window that records the messages and timer ticks it gets, with their time and the thread
// that handled them, and hands each to a test's hook. Given controls, it is created
// with them, for code under test that writes into a page's list or logs.

#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace mc::test {

// Controls of the program's pages that link code writes into.
inline constexpr int kIpListId = 1016;
inline constexpr int kReceivedLogId = 1044;
inline constexpr int kRxLogId = 1060;
inline constexpr int kTxLogId = 1061;

// The "Matrix  IP" list and the received log of a page.
inline std::vector<ControlTemplate> IpListAndReceivedLog() {
    return {{kIpListId, ControlKind::DropList, "", {}, 0},
            {kReceivedLogId, ControlKind::Edit, "", {}, CtlMultiline}};
}
// A received and a sent byte log.
inline std::vector<ControlTemplate> ByteLogs() {
    return {{kRxLogId, ControlKind::Edit, "", {}, CtlMultiline},
            {kTxLogId, ControlKind::Edit, "", {}, CtlMultiline}};
}

struct Received {
    std::int64_t timeMs;
    MessageId msg;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
};

class RecordingWindow : public Window {
public:
    explicit RecordingWindow(EventLoop& loop, std::vector<ControlTemplate> controls = {}) : Window(loop) {
        if (controls.empty()) return;
        DialogTemplate t;
        t.controls = std::move(controls);
        Create(t);
    }

    std::vector<Received> got;
    std::vector<std::pair<int, std::int64_t>> timerTicks;  // id, time
    std::function<void(const Received&)> onMessage;
    std::function<void(int timerId)> onTimer;

    int Count(MessageId msg) const {
        int n = 0;
        for (const Received& r : got) n += r.msg == msg;
        return n;
    }
    // The wParam bytes of every `msg`, as WM_SERIAL_RXCHAR carries them.
    std::vector<std::uint8_t> BytesOf(MessageId msg) const {
        std::vector<std::uint8_t> out;
        for (const Received& r : got)
            if (r.msg == msg) out.push_back(static_cast<std::uint8_t>(r.wParam));
        return out;
    }

protected:
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override {
        // A copy for the hook: what it does may add to `got`.
        const Received received{Loop().NowMs(), msg, wParam, lParam, std::this_thread::get_id()};
        got.push_back(received);
        if (onMessage) onMessage(received);
    }
    void OnTimer(int timerId) override {
        timerTicks.emplace_back(timerId, Loop().NowMs());
        if (onTimer) onTimer(timerId);
    }
};

}  // namespace mc::test
