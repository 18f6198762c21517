#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/link_notes.h"
#include "platform/system_error.h"
#include "tcp_link_fixture.h"

namespace mc {
namespace tcp_link {
namespace {

TEST_F(TcpLinkTest, ConnectReachesTheListenerAndReportsFromTheLoop) {
    ASSERT_TRUE(peer.Listening());
    // Set beforehand so that the zero checked below has to come from the connect itself and not
    // from the initial state.
    state.tcpConnected = 1;
    Connect(ip);
    EXPECT_EQ(state.deviceIp, ip);
    EXPECT_EQ(state.tcpConnected, 0);
    EXPECT_TRUE(page.got.empty()) << "the outcome must not be handled inside the connect";

    ASSERT_TRUE(Wait([this] { return state.tcpConnected == 1; }));
    ASSERT_TRUE(peer.Accept());
    auto event = ConnectEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->wParam, state.tcpSocket->Handle());
    EXPECT_EQ(HighWord(event->lParam), 0);
}

// The notices keep their words; the reason goes to the link notes, address and port named.
TEST_F(TcpLinkTest, RefusedConnectLeavesTcpConnectedAtZeroAndNotesWhy) {
    std::vector<LinkNote> notes;
    SetLinkNoteListener([&notes](const LinkNote& note) { notes.push_back(note); });
    const std::string closed = "127.78" + ip.substr(6);  // nobody listens there
    for (std::uint16_t port : {kDevicePort, std::uint16_t{8001}}) {
        SCOPED_TRACE(port);
        page.got.clear();
        state.deviceIp = closed;
        state.devicePort = port;
        ConnectDevice(state, network, page, WM_SOCKET_GENERAL);
        ASSERT_TRUE(Wait([this] { return ConnectEvent().has_value(); }));
        EXPECT_NE(HighWord(ConnectEvent()->lParam), 0);
        EXPECT_EQ(state.tcpConnected, 0);
        EXPECT_EQ(state.deviceIp, closed) << "only the General page's connect takes the list text";
    }
    SetLinkNoteListener(nullptr);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].failure);
    EXPECT_EQ(notes[0].text, closed + ":8000: " + ErrorText(kErrorConnectionRefused));
    EXPECT_EQ(notes[1].text, closed + ":8001: " + ErrorText(kErrorConnectionRefused));
}

TEST_F(TcpLinkTest, TextThatIsNoAddressFailsWithoutConnecting) {
    // The last text is a valid address but for its trailing space, so it must not be trimmed and
    // connected.
    for (const char* text : {"", "192.168.0", "matrix", "127.0.0.1 "}) {
        SCOPED_TRACE(text);
        page.got.clear();
        Connect(text);
        // Even a failure known at once is reported later from the loop, as a refused connection
        // is.
        EXPECT_TRUE(page.got.empty());
        ASSERT_TRUE(Wait([this] { return ConnectEvent().has_value(); }));
        EXPECT_NE(HighWord(ConnectEvent()->lParam), 0);
        EXPECT_EQ(state.tcpConnected, 0);
        const std::uint8_t byte = 0;
        EXPECT_EQ(state.tcpSocket->Send({&byte, 1}), -1)
            << "the socket must not be connected anywhere";
    }
}

TEST_F(TcpLinkTest, ReplySplitOverTwoReadsIsDecodedAfterTheSecond) {
    ConnectToPeer();
    ASSERT_TRUE(peer.Send(std::span(kReplyA).first(5)));
    // Seeing exactly five buffered bytes proves the first part was read alone; sending the rest
    // earlier could merge both into one read.
    ASSERT_TRUE(Wait([this] { return rx.Count() == 5; }));
    EXPECT_TRUE(frames.empty());
    ASSERT_TRUE(peer.Send(std::span(kReplyA).subspan(5)));
    ASSERT_TRUE(Wait([this] { return frames.size() == 1; }));
    EXPECT_EQ(frames[0], kReplyA);
    EXPECT_EQ(rx.Count(), 0u);
}

TEST_F(TcpLinkTest, EveryReplyOfOneSendIsDecodedInOrderPastGarbage) {
    ConnectToPeer();
    // Filler that forms no frame, placed ahead of two replies in one send. The buffer must discard
    // it, find both, and still decode the third reply sent afterwards.
    std::vector<std::uint8_t> sent(500, 0x11);
    sent.insert(sent.end(), kReplyA.begin(), kReplyA.end());
    sent.insert(sent.end(), kReplyB.begin(), kReplyB.end());
    ASSERT_TRUE(peer.Send(sent));
    ASSERT_TRUE(Wait([this] { return frames.size() == 2; }));
    EXPECT_EQ(rx.Count(), 0u);
    ASSERT_TRUE(peer.Send(kReplyA));
    ASSERT_TRUE(Wait([this] { return frames.size() == 3; }));
    EXPECT_EQ(frames, (std::vector<CommandFrame>{kReplyA, kReplyB, kReplyA}));
}

TEST_F(TcpLinkTest, PeerCloseComesAfterItsLastBytesAndClearsTcpConnected) {
    ConnectToPeer();
    ASSERT_TRUE(peer.Send(kReplyB));
    peer.CloseLatest();
    ASSERT_TRUE(Wait([this] { return state.tcpConnected == 0; }));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], kReplyB);
    EXPECT_EQ(Events(), (std::vector<int>{kSocketConnect, kSocketWrite, kSocketRead, kSocketClose}));
}

TEST_F(TcpLinkTest, NewConnectClosesThePreviousAndIgnoresItsEvents) {
    ConnectToPeer();
    SocketHandle first = state.tcpSocket->Handle();
    Connect(ip);
    EXPECT_TRUE(peer.SeesEnd(0));
    ASSERT_TRUE(Wait([this] { return state.tcpConnected == 1; }));
    EXPECT_NE(state.tcpSocket->Handle(), first);

    // A late event of the old socket changes nothing.
    EXPECT_FALSE(HandleSocketEvent(state, first, MakeLParam(kSocketClose, 0)));
    EXPECT_FALSE(HandleSocketEvent(state, first, MakeLParam(kSocketRead, 0)));
    EXPECT_EQ(state.tcpConnected, 1);
}

TEST(SocketEvent, ConnectCloseAndReadOfTheCurrentSocket) {
    VirtualEventLoop loop;
    SystemNetwork network{loop};
    AppState state;
    state.tcpSocket = network.CreateTcp();
    ASSERT_TRUE(state.tcpSocket);
    const WPARAM socket = state.tcpSocket->Handle();
    struct Case {
        const char* name;
        int before, event, error, after;
        bool pageReads;
    };
    const Case cases[] = {
        {"connected", 0, kSocketConnect, 0, 1, false}, {"connect failed", 0, kSocketConnect, 111, 0, false},
        {"peer closed", 1, kSocketClose, 0, 0, false}, {"reset", 1, kSocketClose, 104, 0, false},
        {"read", 1, kSocketRead, 0, 1, true},          {"write", 0, kSocketWrite, 0, 0, false},
        {"accept", 1, kSocketAccept, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.tcpConnected = c.before;
        EXPECT_EQ(HandleSocketEvent(state, socket, MakeLParam(c.event, c.error)), c.pageReads);
        EXPECT_EQ(state.tcpConnected, c.after);
    }
}

// The socket layer on its own: one read notification until the owner reads again.
TEST_F(TcpLinkTest, UnreadBytesAreNotifiedOnceUntilTheOwnerReads) {
    ASSERT_TRUE(peer.Listening());
    RecordingWindow owner{loop};
    auto socket = network.CreateTcp();
    ASSERT_TRUE(socket->AsyncSelect(owner, WM_SOCKET_MATRIX, kTcpEventMask));
    socket->Connect(ip, 8000);
    ASSERT_TRUE(Wait([&] { return owner.got.size() == 2; }));  // connect, write
    ASSERT_TRUE(peer.Accept());
    auto reads = [&] {
        int n = 0;
        for (const test::Received& r : owner.got) n += LowWord(r.lParam) == kSocketRead;
        return n;
    };
    const std::uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(peer.Send(ten));
    peer.CloseLatest();
    ASSERT_TRUE(Wait([&] { return reads() == 1; }));
    loop.RunUntilIdle();
    EXPECT_EQ(reads(), 1);
    EXPECT_TRUE(loop.Problems().empty());

    std::uint8_t part[4];
    ASSERT_EQ(socket->Receive(part), 4);
    ASSERT_TRUE(Wait([&] { return reads() == 2; }));
    std::uint8_t rest[16];
    ASSERT_EQ(socket->Receive(rest), 6);
    ASSERT_TRUE(Wait([&] { return LowWord(owner.got.back().lParam) == kSocketClose; }));
    EXPECT_EQ(reads(), 2) << "the close is not offered as a read";
    EXPECT_EQ(owner.got.back().wParam, socket->Handle());
}

}  // namespace
}  // namespace tcp_link
}  // namespace mc
