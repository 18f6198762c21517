/*
 * Feeds serial bytes one at a time to an assembler that collects thirteen-byte frames, logs the
 * bytes as hex and hands finished frames to a callback. An A5 outside a frame opens one, and the
 * next twelve bytes belong to it whatever they are. The fixture's callback keeps each frame with
 * its signed byte sum and the log text of that moment, so order can be checked as well as content.
 * A wrong sum does not hold a frame back; judging it is left to the callback.
 */
#include "link/reply_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/app_state.h"
#include "link/messages.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"

namespace mc {
namespace {

using test::kRxLogId;
using test::RecordingWindow;
using Bytes = std::vector<std::uint8_t>;

const Bytes kInput1Reply = {0xA5, 0x5B, 0x01, 0x04, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFB};

struct Decoded {
    CommandFrame frame;
    std::int32_t rxSum;
    std::string logAtDecode;
};

class ReplyAssemblerTest : public ::testing::Test {
protected:
    void Feed(const Bytes& bytes, LPARAM port = 1) {
        for (std::uint8_t b : bytes) assembler.OnSerialByte(b, port);
    }
    std::string Log() const { return window.ItemText(kRxLogId); }

    VirtualEventLoop loop;
    RecordingWindow window{loop, test::ByteLogs()};
    AppState state;
    std::vector<Decoded> decoded;
    // Declared last because it is given the window and the state, and its callback appends to
    // decoded.
    ReplyAssembler assembler{window, kRxLogId, state, [this](const CommandFrame& f, std::int32_t sum) {
                                 decoded.push_back({f, sum, Log()});
                             }};
};

TEST_F(ReplyAssemblerTest, LeadingByteIsOnlyLoggedAndTheFrameDecodes) {
    Bytes stream = {0x00};
    stream.insert(stream.end(), kInput1Reply.begin(), kInput1Reply.end());
    Feed(stream);

    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(Bytes(decoded[0].frame.begin(), decoded[0].frame.end()), kInput1Reply);
    EXPECT_EQ(decoded[0].rxSum, 0);
    // The decoder runs before the completing byte reaches the log.
    EXPECT_EQ(decoded[0].logAtDecode, "00 A5 5B 01 04 01 00 FF 00 00 00 00 00 ");
    // The line breaks after the frame's last byte, although that is the fourteenth byte logged:
    // the stray 00 does not shift it.
    EXPECT_EQ(Log(), "00 A5 5B 01 04 01 00 FF 00 00 00 00 00 FB \r\n");
    EXPECT_EQ(assembler.RxLength(), 0);
    EXPECT_FALSE(assembler.RxInFrame());
    EXPECT_EQ(assembler.RxSum(), 0);
    EXPECT_EQ(assembler.RxLogCount(), 0);
}

TEST_F(ReplyAssemblerTest, StrayStartByteCostsTheFollowingReply) {
    // The stray A5 opens a frame and the real A5 becomes its second byte. The thirteen are full
    // one byte early, the block is dropped for its wrong start, and the FB left over opens
    // nothing.
    Bytes stream = {0xA5};
    stream.insert(stream.end(), kInput1Reply.begin(), kInput1Reply.end());
    Feed(stream);

    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(assembler.RxLength(), 0);  // the real reply's last byte fell outside a frame
    EXPECT_EQ(Log(), "A5 A5 5B 01 04 01 00 FF 00 00 00 00 00 \r\nFB ");

    Feed(kInput1Reply);  // the next reply is taken again
    EXPECT_EQ(decoded.size(), 1u);
}

TEST_F(ReplyAssemblerTest, TwelveBytesWaitForAThirteenth) {
    Feed(Bytes(kInput1Reply.begin(), kInput1Reply.end() - 1));
    EXPECT_TRUE(decoded.empty());
    EXPECT_EQ(assembler.RxLength(), 12);
    EXPECT_TRUE(assembler.RxInFrame());
    EXPECT_EQ(assembler.RxLogCount(), 12);

    loop.RunFor(60'000);  // no timer discards a partial frame
    Feed({0x77});
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].frame[kFrameChecksum], 0x77);
    // The twelve held bytes add up to 5 as signed values and 0x77 is 119, so the sum is 124.
    EXPECT_NE(decoded[0].rxSum, 0);
}

TEST_F(ReplyAssemblerTest, SignedSumIsHandedToTheDecoder) {
    // Valid modulo 256, but the signed bytes add up to 256.
    const CommandFrame f = BuildFrame({0x02, 0x03}, {.p2 = 0x7F, .p3 = 0x7F, .p8 = 0x04});
    ASSERT_TRUE(ChecksumValid(f));
    Feed(Bytes(f.begin(), f.end()));
    ASSERT_EQ(decoded.size(), 1u);
    // A5 and 5B cancel as -91 and 91, 2 + 3 + 127 + 127 + 4 gives 263, and the checksum F9 counts
    // as -7.
    EXPECT_EQ(decoded[0].rxSum, 256);
}

struct IgnoredCase {
    const char* name;
    LinkMode mode;
    LPARAM port;
    bool taken;
};

TEST_F(ReplyAssemblerTest, LinkModeAndPortNumberGateEveryByte) {
    const IgnoredCase cases[] = {
        {"TCP mode", LinkMode::Tcp, 1, false},  {"port 0", LinkMode::Serial, 0, false},
        {"port 256", LinkMode::Serial, 256, false}, {"port -1", LinkMode::Serial, -1, false},
        {"port 1", LinkMode::Serial, 1, true},  {"port 255", LinkMode::Serial, 255, true},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window and assembler for each case: an empty log then shows that a refused byte
        // is not even logged.
        RecordingWindow w{loop, test::ByteLogs()};
        state.linkMode = c.mode;
        std::size_t frames = 0;
        ReplyAssembler a{w, kRxLogId, state, [&](const CommandFrame&, std::int32_t) { ++frames; }};
        for (std::uint8_t b : kInput1Reply) a.OnSerialByte(b, c.port);
        EXPECT_EQ(frames, c.taken ? 1u : 0u);
        EXPECT_EQ(w.ItemText(kRxLogId).empty(), !c.taken);
    }
}

TEST_F(ReplyAssemblerTest, ByteIsTheLowEightBitsOfWParam) {
    // 0x1A5 has to act as A5, or no frame would open.
    for (std::uint8_t b : kInput1Reply) assembler.OnSerialByte(0x100 | b, 1);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].frame[kFrameGroup], 0x01);
}

TEST_F(ReplyAssemblerTest, WindowWithoutLogStillAssembles) {
    // Has no control with the log's id, so the log text has nowhere to go.
    Window bare{loop};
    std::size_t frames = 0;
    ReplyAssembler a{bare, kRxLogId, state, [&](const CommandFrame&, std::int32_t) { ++frames; }};
    for (std::uint8_t b : kInput1Reply) a.OnSerialByte(b, 3);
    EXPECT_EQ(frames, 1u);
}

}  // namespace
}  // namespace mc
