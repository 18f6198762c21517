// The protocol log reads the frames off the hex text that the sent log and the reply
// assembly write into a page's byte logs, with time, direction and link.

#include <gtest/gtest.h>

#include "app/protocol_log.h"
#include "link/app_state.h"
#include "link/command_frame.h"
#include "link/hex_log.h"
#include "link/reply_assembler.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"

namespace mc::test {
namespace {

// Joins the path a frame takes: SentLog or the assembler writes hex text into the page, the page
// reports the change to this observer, and the observer hands it to the protocol log. The log thus
// sees text, not the frames themselves.
class ProtocolLogTest : public ::testing::Test, private WindowObserver {
protected:
    ProtocolLogTest() {
        page.SetObserver(this);
        log.Watch(page, "Matrix", kRxLogId, kTxLogId);
        state.comPort = 1;
    }
    // The members go in reverse order, so the log is destroyed before the page. Detaching first
    // keeps a late change of the page from reaching it.
    ~ProtocolLogTest() override { page.SetObserver(nullptr); }

    void ControlChanged(Window& window, int controlId, ControlChange change) override {
        if (change == ControlChange::Text) log.TextChanged(window, controlId);
    }
    void WindowShown(Window&, bool) override {}

    void Receive(const CommandFrame& frame) {
        for (std::uint8_t b : frame) assembler.OnSerialByte(b, 1);
    }

    VirtualEventLoop loop;
    AppState state;
    RecordingWindow page{loop, ByteLogs()};
    SentLog sentLog{page, kTxLogId};
    ReplyAssembler assembler{page, kRxLogId, state, nullptr};
    CProtocolLog log{loop, state};
};

TEST_F(ProtocolLogTest, ASwitchAndItsAcknowledgementInOrderWithTimeDirectionAndLink) {
    const CommandFrame request = BuildFrame(command::kSwitch, {.p1 = 2, .p3 = 3});
    const CommandFrame reply = BuildFrame(command::kSwitch, {.p3 = 3});
    loop.RunFor(1200);
    sentLog.Write(request);
    loop.RunFor(50);
    Receive(reply);

    ASSERT_EQ(log.Frames().size(), 2u);
    EXPECT_EQ(log.Frames()[0].timeMs, 1200);
    EXPECT_TRUE(log.Frames()[0].sent);
    EXPECT_EQ(log.Frames()[0].bytes, std::vector<std::uint8_t>(request.begin(), request.end()));
    EXPECT_EQ(log.Frames()[1].timeMs, 1250);
    EXPECT_FALSE(log.Frames()[1].sent);
    EXPECT_EQ(log.Frames()[1].bytes, std::vector<std::uint8_t>(reply.begin(), reply.end()));
    // The last byte makes the whole frame add up to 0 modulo 256. In the request A5 + 5B gives 100
    // and 02 + 03 + 02 + 03 gives 0A (hex), so the checksum is F6; the reply adds 08 and ends in
    // F8.
    EXPECT_EQ(log.Text(),
              "    1.200 s  sent      COM1                 Matrix     A5 5B 02 03 02 00 03 00 00 00 00 00 F6\n"
              "    1.250 s  received  COM1                 Matrix     A5 5B 02 03 00 00 03 00 00 00 00 00 F8\n");

    // The link is taken from the state when a frame is logged, so the next frame carries the TCP
    // address.
    state.linkMode = LinkMode::Tcp;
    state.deviceIp = "192.168.0.80";
    sentLog.Write(request);
    EXPECT_EQ(log.Frames().back().link, "TCP 192.168.0.80");
}

// Which device a port opened and why a link failed stand among the frames, in order.
TEST_F(ProtocolLogTest, LinkNotesStandAmongTheFrames) {
    log.Note("COM1 opened /dev/ttyUSB0");
    loop.RunFor(20);
    sentLog.Write(BuildFrame(command::kSwitch, {.p1 = 1, .p3 = 1}));
    ASSERT_EQ(log.Frames().size(), 2u);
    // A note is an entry without bytes; its text takes their place in the line and the page column
    // stays blank.
    EXPECT_TRUE(log.Frames()[0].bytes.empty());
    EXPECT_EQ(log.Text().substr(0, log.Text().find('\n')),
              "    0.000 s  note      COM1                           COM1 opened /dev/ttyUSB0");
    EXPECT_EQ(log.Frames()[1].bytes.size(), 13u);
}

TEST_F(ProtocolLogTest, ALogClearedMidFrameAndTextThatIsNoFrameAreLeftOut) {
    const CommandFrame frame = BuildFrame(command::kSwitch, {.p1 = 1, .p3 = 1});
    sentLog.Write(std::span(frame).first(5));
    page.SetItemText(kTxLogId, "");  // the page's Clear
    page.AppendItemText(kTxLogId, "Manufacturer ABC\r\n");
    sentLog.Write(std::span(frame).subspan(5));
    sentLog.Write(frame);
    ASSERT_EQ(log.Frames().size(), 2u) << log.Text();
    // 13 bytes less the 5 cleared leave 8. They form an entry of their own and are not joined to
    // the frame after them.
    EXPECT_EQ(log.Frames()[0].bytes.size(), 8u);  // the rest of the cleared frame
    EXPECT_EQ(log.Frames()[1].bytes.size(), 13u);
}

TEST_F(ProtocolLogTest, KeepsTheNewestFramesOnly) {
    for (std::size_t n = 0; n < CProtocolLog::kMaxFrames + 5; ++n) {
        loop.RunFor(1);  // frame n at n + 1 ms
        sentLog.Write(BuildFrame(command::kSwitch, {.p1 = 1, .p3 = 1}));
    }
    ASSERT_EQ(log.Frames().size(), CProtocolLog::kMaxFrames);
    // Frame 5 is the oldest left: frames 0 to 4 are dropped, and frame 5 was written at 6 ms.
    EXPECT_EQ(log.Frames().front().timeMs, 6) << "no frame read twice when the page's log dropped old lines";
    EXPECT_EQ(log.Frames().back().timeMs, static_cast<std::int64_t>(CProtocolLog::kMaxFrames + 5));

    // The page's own log keeps its newest lines only, whole.
    const std::string& text = page.ItemText(kTxLogId);
    EXPECT_LE(text.size(), Window::kAppendedTextLimit);
    EXPECT_EQ(text.substr(0, 6), "A5 5B ");
    const CommandFrame last = BuildFrame(command::kSwitch, {.p1 = 1, .p3 = 1});
    // Three characters for the byte, its blank included, and two for the line end.
    EXPECT_EQ(text.substr(text.size() - 5), HexByteText(last[kFrameChecksum]) + "\r\n");
    log.Clear();
    EXPECT_TRUE(log.Frames().empty());
}

}  // namespace
}  // namespace mc::test
