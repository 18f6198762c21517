#include "sim/sim_network.h"

#include <gtest/gtest.h>

#include "link/app_state.h"
#include "link/messages.h"
#include "platform/system_error.h"
#include "testing/trace.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"
#include "sim/discovery_reply.h"

namespace mc::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::RecordingWindow;

// Where a default MatrixDevice answers: no test sets this address on the fixture's device, and the
// discovery test expects the same four bytes in its reply.
constexpr char kDeviceIp[] = "192.168.0.100";

class SimNetworkTest : public ::testing::Test {
protected:
    SimNetworkTest() {
        loop.SetTrace(&trace);
        net.AddDevice(device);
    }
    std::unique_ptr<TcpSocket> Connected(Window& owner, MessageId msg = WM_SOCKET_MATRIX) {
        auto s = net.CreateTcp();
        s->AsyncSelect(owner, msg, kSocketRead | kSocketWrite | kSocketConnect | kSocketClose);
        s->Connect(kDeviceIp, kDevicePort);
        loop.RunFor(10);
        return s;
    }
    // Events (low word) the window got, in order.
    static std::vector<int> Events(const RecordingWindow& w) {
        std::vector<int> out;
        for (const auto& r : w.got) out.push_back(LowWord(r.lParam));
        return out;
    }

    // The loop comes first because the trace, network and window below are built on it; members
    // are destroyed in reverse, so it also outlives them.
    VirtualEventLoop loop;
    Trace trace{loop};
    MatrixDevice device;
    SimNetwork net{loop};
    RecordingWindow page{loop};
};

struct ConnectCase {
    const char* name;
    std::string ip;
    std::uint16_t port;
    // Expected in the high word of lParam; 0 means connected.
    int error;
};

TEST_F(SimNetworkTest, ConnectOutcomeArrivesAsTheOwnersMessage) {
    const ConnectCase cases[] = {
        {"device", kDeviceIp, kDevicePort, 0},
        {"nobody there", "192.168.0.101", kDevicePort, kErrorConnectionRefused},
        {"wrong port", kDeviceIp, 8001, kErrorConnectionRefused},
        {"not an address", "192.168.0", kDevicePort, kErrorInvalidArgument},
        {"empty text", "", kDevicePort, kErrorInvalidArgument},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow w{loop};
        auto s = net.CreateTcp();
        ASSERT_TRUE(s->AsyncSelect(w, WM_SOCKET_GENERAL, kSocketConnect | kSocketClose));
        s->Connect(c.ip, c.port);
        EXPECT_TRUE(w.got.empty());  // never inside the call
        loop.RunFor(10);
        ASSERT_EQ(w.got.size(), 1u);
        EXPECT_EQ(w.got[0].msg, WM_SOCKET_GENERAL);
        EXPECT_EQ(w.got[0].wParam, s->Handle());
        EXPECT_EQ(LowWord(w.got[0].lParam), kSocketConnect);
        EXPECT_EQ(HighWord(w.got[0].lParam), c.error);
    }
}

TEST_F(SimNetworkTest, FramesGetRepliesAsReadEvents) {
    auto s = Connected(page);
    const CommandFrame q = BuildFrame({0x02, 0x01}, {.p1 = 1});
    EXPECT_EQ(s->Send(q), 13);
    loop.RunFor(10);
    EXPECT_EQ(Events(page), (std::vector<int>{kSocketConnect, kSocketRead}));

    std::uint8_t buf[1024];
    ASSERT_EQ(s->Receive(buf), 13);
    EXPECT_EQ(buf[2], 0x02);
    EXPECT_EQ(buf[6], 1);
    EXPECT_EQ(s->Receive(buf), -1);  // nothing more waiting

    const auto from = trace.Of(TraceKind::FromDevice);
    ASSERT_EQ(from.size(), 1u);
    EXPECT_EQ(from[0].timeMs - trace.Of(TraceKind::ToDevice)[0].timeMs, 2 * SimNetwork::kLatencyMs);
}

// The network's faults, seen from the socket: the size of each read, taken as its read event
// comes, when two queries leave in one send; and when the connect completes.
TEST_F(SimNetworkTest, FaultsSplitCoalesceAndDelay) {
    struct Case {
        const char* name;
        DeviceFaults faults;
        std::vector<int> reads;
        std::int64_t connectedAtMs;
    };
    auto with = [](auto set) {
        DeviceFaults f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"kind", {}, {13, 13}, 1},
        {"split in fives, in order", with([](auto& f) { f.tcpSplitBytes = 5; }), {5, 5, 3, 5, 5, 3}, 1},
        {"coalesced", with([](auto& f) { f.tcpCoalesceMs = 300; }), {26}, 1},
        {"coalesced, then split", with([](auto& f) { f.tcpCoalesceMs = 300, f.tcpSplitBytes = 13; }), {13, 13}, 1},
        {"late connect", with([](auto& f) { f.tcpConnectDelayMs = 400; }), {13, 13}, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Faults() = c.faults;
        RecordingWindow owner{loop};
        auto s = net.CreateTcp();
        std::vector<int> reads;
        std::int64_t connectedAt = -1;
        owner.onMessage = [&](const test::Received& r) {
            std::uint8_t buf[1024];
            if (LowWord(r.lParam) == kSocketConnect) connectedAt = loop.NowMs();
            if (LowWord(r.lParam) == kSocketRead)
                if (const int n = s->Receive(buf); n > 0) reads.push_back(n);
        };
        s->AsyncSelect(owner, WM_SOCKET_MATRIX, kSocketRead | kSocketConnect | kSocketClose);
        const std::int64_t t0 = loop.NowMs();
        s->Connect(kDeviceIp, kDevicePort);
        loop.RunFor(500);
        EXPECT_EQ(connectedAt - t0, c.connectedAtMs);
        const CommandFrame q1 = BuildFrame({0x02, 0x01}, {.p1 = 1}), q2 = BuildFrame({0x02, 0x01}, {.p1 = 2});
        Bytes both(q1.begin(), q1.end());
        both.insert(both.end(), q2.begin(), q2.end());
        s->Send(both);
        loop.RunFor(1000);
        EXPECT_EQ(reads, c.reads);
    }
}

TEST_F(SimNetworkTest, NewConnectionReplacesTheLast) {
    RecordingWindow other{loop};
    auto first = Connected(page);
    auto second = Connected(other, WM_SOCKET_EDID);
    EXPECT_EQ(Events(page), (std::vector<int>{kSocketConnect, kSocketClose}));
    std::uint8_t buf[16];
    EXPECT_EQ(first->Receive(buf), 0);
    EXPECT_EQ(first->Send(BuildFrame({0x01, 0x02})), -1);
    EXPECT_EQ(second->Send(BuildFrame({0x01, 0x02})), 13);
}

// What the replaced connection left half sent must not swallow the new one's first frame.
TEST_F(SimNetworkTest, NewConnectionStartsWithAnEmptyByteStream) {
    auto first = Connected(page);
    const CommandFrame q = BuildFrame({0x01, 0x02});
    // Seven of 13 bytes leave a frame unfinished. If they were kept, the first six bytes of the
    // new connection's frame would complete it.
    EXPECT_EQ(first->Send(std::span(q).first(7)), 7);
    loop.RunFor(10);
    RecordingWindow other{loop};
    auto second = Connected(other, WM_SOCKET_EDID);
    EXPECT_EQ(second->Send(q), 13);
    loop.RunFor(10);
    std::uint8_t buf[32];
    ASSERT_EQ(second->Receive(buf), 13);
    EXPECT_EQ(buf[2], 0x01);
    EXPECT_EQ(buf[3], 0x02);
}

TEST_F(SimNetworkTest, DeviceDropsTheConnectionAfterItsFrames) {
    device.Faults().dropTcpAfterFrames = 2;
    auto s = Connected(page);
    s->Send(BuildFrame({0x01, 0x02}));
    s->Send(BuildFrame({0x01, 0x03}));
    loop.RunFor(10);
    EXPECT_EQ(Events(page), (std::vector<int>{kSocketConnect, kSocketRead, kSocketRead, kSocketClose}));
    std::uint8_t buf[64];
    EXPECT_EQ(s->Receive(buf), 26);  // the replies before the close are still there
    EXPECT_EQ(s->Receive(buf), 0);

    auto again = Connected(page);  // a new connection starts counting again
    again->Send(BuildFrame({0x01, 0x02}));
    loop.RunFor(10);
    EXPECT_EQ(again->Receive(buf), 13);
}

TEST_F(SimNetworkTest, ClosedOrDestroyedSocketsHearNothing) {
    auto s = Connected(page);
    s->Send(BuildFrame({0x01, 0x02}));
    s->Close();
    auto t = Connected(page);
    t->Send(BuildFrame({0x01, 0x02}));
    t.reset();
    // Drops what was recorded while connecting, so only messages after the reset count.
    page.got.clear();
    loop.RunFor(10);
    EXPECT_TRUE(page.got.empty());
}

TEST_F(SimNetworkTest, SearchBroadcastReachesSenderAndDevices) {
    MatrixDevice second;
    second.State().ip = {192, 168, 0, 101};
    second.State().mac[5] = 0x02;
    net.AddDevice(second);

    auto udp = net.CreateUdp();
    ASSERT_TRUE(udp->Bind("0.0.0.0", kDiscoveryPort));
    const Bytes search{'a'};
    EXPECT_EQ(udp->SendTo("255.255.255.255", kDiscoveryPort, search), -1);  // broadcast not enabled
    ASSERT_TRUE(udp->EnableBroadcast());
    ASSERT_TRUE(udp->AsyncSelect(page, WM_DISCOVERY_READ, kSocketRead));
    EXPECT_EQ(udp->SendTo("255.255.255.255", kDiscoveryPort, search), 1);
    loop.RunFor(10);

    EXPECT_EQ(Events(page), (std::vector<int>{kSocketRead, kSocketRead, kSocketRead}));
    std::uint8_t buf[1024];
    ASSERT_EQ(udp->Receive(buf), 1);  // our own request comes back first
    EXPECT_EQ(buf[0], 'a');
    ASSERT_EQ(udp->Receive(buf), static_cast<int>(kDiscoveryReplySize));
    EXPECT_EQ(Bytes(buf + 6, buf + 10), (Bytes{192, 168, 0, 100}));
    ASSERT_EQ(udp->Receive(buf), static_cast<int>(kDiscoveryReplySize));
    EXPECT_EQ(buf[5], 0x02);
    EXPECT_EQ(udp->Receive(buf), -1);

    std::uint8_t small[4];
    udp->SendTo(kDeviceIp, kDiscoveryPort, search);  // unicast: only that device answers
    loop.RunFor(10);
    EXPECT_EQ(udp->Receive(small), 4);  // truncated to the buffer
    EXPECT_EQ(udp->Receive(small), -1);
}

TEST_F(SimNetworkTest, SocketCreationCanFail) {
    // Creation reports failure as a null pointer, and the setting holds for both socket kinds
    // until switched off.
    net.FailSocketCreation(true);
    EXPECT_EQ(net.CreateTcp(), nullptr);
    EXPECT_EQ(net.CreateUdp(), nullptr);
    net.FailSocketCreation(false);
    EXPECT_NE(net.CreateTcp(), nullptr);
}

}  // namespace
}  // namespace mc::sim
