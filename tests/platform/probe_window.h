#pragma once
// A window that writes what reaches it into a log ("t=100 timer 1", "t=0 msg 1025 7") and
// lets a test hook its handlers.

#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace mc {

class ProbeWindow : public Window {
public:
    ProbeWindow(EventLoop& loop, std::vector<std::string>& log, std::string name = "")
        : Window(loop), log_(log), name_(std::move(name)) {}

    std::function<void(int timerId)> onTimer;
    std::function<void(MessageId msg, WPARAM wParam)> onMessage;

protected:
    void OnTimer(int timerId) override {
        Write("timer " + std::to_string(timerId));
        if (onTimer) onTimer(timerId);
    }
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM) override {
        Write("msg " + std::to_string(msg) + " " + std::to_string(wParam));
        if (onMessage) onMessage(msg, wParam);
    }

private:
    void Write(const std::string& what) {
        log_.push_back("t=" + std::to_string(Loop().NowMs()) + " " + (name_.empty() ? "" : name_ + " ") + what);
    }

    std::vector<std::string>& log_;
    std::string name_;
};

}  // namespace mc
