#pragma once
// Small windows for the link tests: a page with the "Matrix  IP" list and a received log,
// and a window that records what reaches it.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/window.h"

namespace mc::test {

inline constexpr int kIpListId = 1016;
inline constexpr int kReceivedLogId = 1044;

struct Received {
    MessageId msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every message and hands it to `onMessage` if set.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(EventLoop& loop) : Window(loop) {
        DialogTemplate t;
        t.controls = {{kIpListId, ControlKind::DropList, "", {}, 0},
                      {kReceivedLogId, ControlKind::Edit, "", {}, CtlMultiline}};
        Create(t);
    }

    std::vector<Received> messages;
    std::vector<std::pair<int, std::int64_t>> timerTicks;  // id, virtual time
    std::function<void(MessageId, WPARAM, LPARAM)> onMessage;

    int Count(MessageId msg) const {
        int n = 0;
        for (const Received& r : messages) n += r.msg == msg;
        return n;
    }

protected:
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({msg, wParam, lParam});
        if (onMessage) onMessage(msg, wParam, lParam);
    }
    void OnTimer(int timerId) override { timerTicks.emplace_back(timerId, Loop().NowMs()); }
};

}  // namespace mc::test
