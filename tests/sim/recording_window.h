#pragma once
// A window that records the messages it gets, with their virtual time.

#include <vector>

#include "platform/window.h"

namespace mc::test {

struct Received {
    std::int64_t timeMs;
    MessageId msg;
    WPARAM wParam;
    LPARAM lParam;
};

class RecordingWindow : public Window {
public:
    using Window::Window;
    std::vector<Received> got;

    std::vector<std::uint8_t> BytesOf(MessageId msg) const {
        std::vector<std::uint8_t> out;
        for (const Received& r : got)
            if (r.msg == msg) out.push_back(static_cast<std::uint8_t>(r.wParam));
        return out;
    }

protected:
    void OnMessage(MessageId msg, WPARAM w, LPARAM l) override { got.push_back({Loop().NowMs(), msg, w, l}); }
};

}  // namespace mc::test
