#pragma once
// A page on real loopback sockets (TcpLinkTest), and the replies its peer sends.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/app_state.h"
#include "link/command_frame.h"
#include "link/messages.h"
#include "link/tcp_frame_buffer.h"
#include "link/tcp_link.h"
#include "platform/system_network.h"
#include "support/loopback_peer.h"
#include "support/recording_window.h"
#include "testing/virtual_event_loop.h"

namespace mc {
namespace tcp_link {

using test::LoopbackPeer;
using test::RecordingWindow;

constexpr int kWaitMs = 2000;

// A page on real loopback sockets: its socket message goes through HandleSocketEvent and
// its reads through a TcpFrameBuffer, as the General page does.
class TcpLinkTest : public ::testing::Test {
protected:
    TcpLinkTest() {
        page.onMessage = [this](const test::Received& r) {
            if (r.msg != WM_SOCKET_GENERAL || !HandleSocketEvent(state, r.wParam, r.lParam)) return;
            rx.Receive(*state.tcpSocket);
            while (const std::optional<TcpFrameBuffer::Piece> piece = rx.Next()) {
                CommandFrame frame;
                if (piece->frame && FrameFromBytes(piece->bytes, frame)) frames.push_back(frame);
            }
        };
    }

    void Connect(const std::string& ip) {
        ConnectDevice(state, network, page, WM_SOCKET_GENERAL, ip);
    }
    bool Wait(const std::function<bool()>& done) { return loop.WaitForIo(done, kWaitMs); }
    std::vector<int> Events() const {
        std::vector<int> events;
        for (const test::Received& r : page.got) events.push_back(LowWord(r.lParam));
        return events;
    }
    std::optional<test::Received> ConnectEvent() const {
        for (const test::Received& r : page.got)
            if (LowWord(r.lParam) == kSocketConnect) return r;
        return std::nullopt;
    }
    void ConnectToPeer() {
        ASSERT_TRUE(peer.Listening());
        Connect(ip);
        ASSERT_TRUE(Wait([this] { return state.tcpConnected == 1; }));
        ASSERT_TRUE(peer.Accept());
    }

    VirtualEventLoop loop;
    SystemNetwork network{loop};
    AppState state;
    RecordingWindow page{loop, test::IpListAndReceivedLog()};
    TcpFrameBuffer rx;
    std::vector<CommandFrame> frames;
    const std::string ip = test::OwnLoopbackAddress();
    LoopbackPeer peer{ip};
};

const CommandFrame kReplyA = BuildFrame(command::kSwitch, {.p1 = 0x03, .p2 = 0x02});
const CommandFrame kReplyB = BuildFrame(command::kDeviceType, {.p1 = 0x01, .p2 = 0x01});

}  // namespace tcp_link
}  // namespace mc
