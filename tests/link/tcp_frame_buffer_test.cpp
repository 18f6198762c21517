// The TCP receive buffer: reads of any size in, frames and skipped bytes out, in stream order.

#include "link/tcp_frame_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "link/command_set.h"
#include "platform/socket.h"
#include "support/hex_text.h"

namespace mc {
namespace {

// Hands out each scripted read whole, one per Receive.
class ScriptedReads : public TcpSocket {
public:
    // The front is the next read, so a test sets both the stream and the places where it is cut.
    std::deque<std::vector<std::uint8_t>> reads;

    SocketHandle Handle() const override { return 1; }
    bool AsyncSelect(Window&, MessageId, int) override { return true; }
    void Connect(const std::string&, std::uint16_t) override {}
    int Send(std::span<const std::uint8_t> bytes) override { return static_cast<int>(bytes.size()); }
    // A read longer than the span is handed out in parts: what fits is copied and the rest stays
    // in front for the next call. With no reads left the result is -1.
    int Receive(std::span<std::uint8_t> bytes) override {
        if (reads.empty()) return -1;
        std::vector<std::uint8_t>& next = reads.front();
        const std::size_t n = std::min(bytes.size(), next.size());
        std::copy_n(next.begin(), n, bytes.begin());
        next.erase(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(n));
        if (next.empty()) reads.pop_front();
        return static_cast<int>(n);
    }
    void Close() override {}
};

using Bytes = std::vector<std::uint8_t>;

// The text must be valid hex, since the parsed result is used without a test.
Bytes Hex(const std::string& text) { return *test::ParseHexText(text); }
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The reads taken one after the other and the pieces listed: "F <hex>" for a frame, "S <hex>"
// for skipped bytes.
std::vector<std::string> PiecesOf(const std::vector<Bytes>& reads) {
    ScriptedReads socket;
    socket.reads.assign(reads.begin(), reads.end());
    TcpFrameBuffer buffer;
    std::vector<std::string> pieces;
    // Next is drained after each single read, so no frame waits for a later read once it is
    // complete. Bytes still held at the end are not listed, which is what a case with no pieces
    // checks.
    while (!socket.reads.empty()) {
        buffer.Receive(socket);
        while (const auto piece = buffer.Next()) pieces.push_back((piece->frame ? "F " : "S ") + test::HexText(piece->bytes));
    }
    return pieces;
}

// Keep this order: variables at namespace scope are initialised from top to bottom, and the
// vectors and texts below are made from these frames.
const CommandFrame kAckFrame = BuildFrame(command::kSwitch, {.p3 = 3});
const CommandFrame kStandbyFrame = BuildFrame(command::kStandbyReport);
const Bytes kAck(kAckFrame.begin(), kAckFrame.end());
const Bytes kStandby(kStandbyFrame.begin(), kStandbyFrame.end());
const std::string kAckPiece = "F " + test::HexText(kAck);
const std::string kStandbyPiece = "F " + test::HexText(kStandby);

TEST(TcpFrameBuffer, TakesEveryFrameOfTheStreamWhateverTheReads) {
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<std::string> pieces;
    };
    const Bytes both = Join({kAck, kStandby});
    std::vector<Bytes> singleBytes;
    for (std::uint8_t b : both) singleBytes.push_back({b});
    Bytes withA5Inside = kAck;
    withA5Inside[5] = 0xA5;
    // Byte 5 was 0 before, so taking A5 off the checksum keeps the sum at 0 modulo 256.
    withA5Inside[12] = static_cast<std::uint8_t>(withA5Inside[12] - 0xA5);
    // The cut at 15 falls two bytes into the second frame. A trailing A5 is held until the next
    // byte decides: 5B makes it a start, another value makes it garbage. So of a doubled A5 the
    // first is skipped and the frame survives.
    const Case cases[] = {
        {"one frame", {kAck}, {kAckPiece}},
        {"two frames in one read", {both}, {kAckPiece, kStandbyPiece}},
        {"split in single bytes", singleBytes, {kAckPiece, kStandbyPiece}},
        {"split across the frame boundary", {Bytes(both.begin(), both.begin() + 15), Bytes(both.begin() + 15, both.end())},
         {kAckPiece, kStandbyPiece}},
        {"garbage before", {Join({Hex("00 11 5B 22"), kAck})}, {"S 00 11 5B 22", kAckPiece}},
        {"an A5 without its 5B is garbage", {Join({Hex("A5 00 A5"), kAck})}, {"S A5 00 A5", kAckPiece}},
        {"a doubled start byte in its own read", {Hex("A5"), kAck}, {"S A5", kAckPiece}},
        {"an A5 inside a frame is data", {withA5Inside}, {"F " + test::HexText(withA5Inside)}},
        {"part of a frame waits", {Hex("A5 5B 02 03")}, {}},
        {"a trailing A5 waits for its 5B", {Hex("00 A5")}, {"S 00"}},
    };
    for (const Case& c : cases) EXPECT_EQ(PiecesOf(c.reads), c.pieces) << c.name;
}

// More garbage than one read takes: the reads of it are skipped, the frame behind comes whole.
TEST(TcpFrameBuffer, GarbageLongerThanARead) {
    const std::vector<std::string> pieces = PiecesOf({Join({Bytes(1100, 0x33), kAck})});
    ASSERT_EQ(pieces.size(), 3u);
    // Two characters for the mark, then three a byte less the last space: the first piece is one
    // full read. Three pieces come out only while kReadSize is from 550 to 1099; a smaller one
    // cuts the garbage into more pieces, a larger one leaves it whole.
    EXPECT_EQ(pieces[0].size(), 2 + 3 * TcpFrameBuffer::kReadSize - 1);
    EXPECT_EQ(pieces[2], kAckPiece);
}

TEST(TcpFrameBuffer, ClearAndDiscardForgetWhatIsHeld) {
    ScriptedReads socket;
    socket.reads = {Hex("A5 5B 02 03"), Hex("00 11"), Hex("A5 5B")};
    TcpFrameBuffer buffer;
    buffer.Receive(socket);
    EXPECT_EQ(buffer.Count(), 4u);
    // Drops the held bytes only; the two reads still in the socket stay there.
    buffer.Clear();
    EXPECT_EQ(buffer.Count(), 0u);
    buffer.Receive(socket);
    // Empties the socket as well, so the waiting A5 5B cannot become the start of a later frame.
    buffer.Discard(socket);
    EXPECT_EQ(buffer.Count(), 0u);
    EXPECT_TRUE(socket.reads.empty());
    EXPECT_FALSE(buffer.Next());
}

}  // namespace
}  // namespace mc
