#pragma once
// What the shell's tests stand on: a virtual loop with a trace, the shared state, the
// dialog boxes, and links that make nothing (the shell itself never sends a byte).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "link/app_state.h"
#include "testing/trace.h"
#include "testing/virtual_event_loop.h"
#include "platform/window.h"

namespace mc::test {

class NoSerialPorts : public SerialPorts {
public:
    std::unique_ptr<SerialChannel> CreateChannel() override { return nullptr; }
};

// A socket that does nothing; only its creation matters to the start-up check.
class IdleTcpSocket : public TcpSocket {
public:
    SocketHandle Handle() const override { return 1; }
    bool AsyncSelect(Window&, MessageId, int) override { return true; }
    void Connect(const std::string&, std::uint16_t) override {}
    int Send(std::span<const std::uint8_t>) override { return -1; }
    int Receive(std::span<std::uint8_t>) override { return -1; }
    void Close() override {}
};

class CheckOnlyNetwork : public Network {
public:
    bool socketsWork = true;
    std::unique_ptr<TcpSocket> CreateTcp() override {
        return socketsWork ? std::make_unique<IdleTcpSocket>() : nullptr;
    }
    std::unique_ptr<UdpSocket> CreateUdp() override { return nullptr; }
};

struct ShellFixture {
    VirtualEventLoop loop;
    Trace trace{loop};
    AppState state;
    CheckOnlyNetwork network;
    NoSerialPorts ports;
    DialogBoxes boxes{loop, state};
    AppContext ctx{loop, state, network, ports, boxes};

    ShellFixture() { loop.SetTrace(&trace); }
    // A modal box that nothing closes would leave the loop stuck: that is always a fault.
    ~ShellFixture() {
        for (const std::string& problem : loop.Problems()) ADD_FAILURE() << problem;
    }

    // The texts of the trace's events of `kind`, with their times: "1500 Time out!".
    std::vector<std::string> Timeline(TraceKind kind) const {
        std::vector<std::string> out;
        for (const TraceEvent& e : trace.Of(kind)) {
            std::string line = std::to_string(e.timeMs);
            if (!e.text.empty()) line += " " + e.text;
            out.push_back(line);
        }
        return out;
    }
};

// A window whose timer closes the notice, as every page's timer 55 does.
class NoticeCloser : public Window {
public:
    NoticeCloser(EventLoop& loop, DialogBoxes& boxes) : Window(loop), boxes_(boxes) {}

protected:
    void OnTimer(int timerId) override {
        KillTimer(timerId);
        boxes_.CloseNotice();
    }

private:
    DialogBoxes& boxes_;
};

}  // namespace mc::test
