/*
 * Sends bytes through two recording transports to check where they go and what the sent log shows.
 * The link mode in the shared state picks the route: the serial channel passed in, or the TCP
 * socket that the state owns. Logging does not depend on the transport being there, and the log's
 * byte count runs on from one send to the next.
 */
#include "link/send_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/app_state.h"
#include "link/command_frame.h"
#include "link/hex_log.h"
#include "platform/serial.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"

namespace mc {
namespace {

using test::kTxLogId;
using test::RecordingWindow;
using Bytes = std::vector<std::uint8_t>;

// The state owns the socket, so the sent bytes go to a vector of the fixture, where a test can
// read them without reaching into the socket.
struct RecordingTcp : TcpSocket {
    explicit RecordingTcp(std::vector<Bytes>& sent) : sent_(sent) {}
    SocketHandle Handle() const override { return 7; }
    bool AsyncSelect(Window&, MessageId, int) override { return true; }
    void Connect(const std::string&, std::uint16_t) override {}
    int Send(std::span<const std::uint8_t> b) override {
        sent_.emplace_back(b.begin(), b.end());
        return static_cast<int>(b.size());
    }
    int Receive(std::span<std::uint8_t>) override { return -1; }
    void Close() override {}
    std::vector<Bytes>& sent_;
};

struct RecordingSerial : SerialChannel {
    bool OpenPort(Window&, int, int, char, int, int, int, int) override { return true; }
    bool StartReader() override { return true; }
    void WriteBytes(std::span<const std::uint8_t> b) override { written.emplace_back(b.begin(), b.end()); }
    void StopReader() override {}
    bool IsOpen() const override { return true; }
    bool ReaderAlive() const override { return true; }
    std::vector<Bytes> written;
};

class SendFrameTest : public ::testing::Test {
protected:
    VirtualEventLoop loop;
    RecordingWindow window{loop, test::ByteLogs()};
    SentLog log{window, kTxLogId};
    AppState state;
    RecordingSerial serial;
    std::vector<Bytes> tcpSent;
    const CommandFrame query = BuildFrame({0x01, 0x04}, {.p1 = 0x01});
    const Bytes queryBytes{query.begin(), query.end()};
};

TEST_F(SendFrameTest, SerialModeWritesToThePagesChannel) {
    // Both transports are present, so the mode alone decides which one gets the bytes.
    state.tcpSocket = std::make_unique<RecordingTcp>(tcpSent);
    SendFrame(state, log, &serial, query);
    EXPECT_EQ(serial.written, std::vector<Bytes>{queryBytes});
    EXPECT_TRUE(tcpSent.empty());
    EXPECT_EQ(window.ItemText(kTxLogId), "A5 5B 01 04 01 00 00 00 00 00 00 00 FA \r\n");
}

TEST_F(SendFrameTest, TcpModeSendsOnTheSharedSocket) {
    state.linkMode = LinkMode::Tcp;
    state.tcpSocket = std::make_unique<RecordingTcp>(tcpSent);
    SendFrame(state, log, &serial, query);
    EXPECT_EQ(tcpSent, std::vector<Bytes>{queryBytes});
    EXPECT_TRUE(serial.written.empty());
}

TEST_F(SendFrameTest, MissingTransportLosesTheBytesButStillLogs) {
    state.linkMode = LinkMode::Tcp;  // no socket yet
    SendFrame(state, log, &serial, query);
    state.linkMode = LinkMode::Serial;
    SendFrame(state, log, nullptr, query);
    EXPECT_TRUE(serial.written.empty());
    EXPECT_EQ(log.Count(), 0);
    // Two frames of thirteen bytes at three characters each, both with a two-character line break:
    // 82 in all.
    EXPECT_EQ(window.ItemText(kTxLogId).size(), 2 * (13 * 3 + 2));
}

TEST_F(SendFrameTest, SentLogBreaksAfterEveryThirteenBytesAcrossSends) {
    const Bytes packet(15, 0xAB);  // a transfer that is not a frame
    SendFrame(state, log, &serial, packet);
    // Fifteen bytes fill one line and leave 2. Of the next thirteen, 11 complete the second line
    // and 2 are left again.
    EXPECT_EQ(log.Count(), 2);
    SendFrame(state, log, &serial, query);
    std::string expected;
    for (int i = 0; i < 13; ++i) expected += "AB ";
    expected += "\r\nAB AB A5 5B 01 04 01 00 00 00 00 00 00 \r\n00 FA ";
    EXPECT_EQ(window.ItemText(kTxLogId), expected);
    EXPECT_EQ(log.Count(), 2);
}

// The log sizes checked above count on exactly three characters a byte, so 0x0A has to keep its
// leading zero.
TEST(HexByteText, TwoUpperCaseDigitsAndASpace) {
    EXPECT_EQ(HexByteText(0x00), "00 ");
    EXPECT_EQ(HexByteText(0x0A), "0A ");
    EXPECT_EQ(HexByteText(0xFF), "FF ");
}

}  // namespace
}  // namespace mc
