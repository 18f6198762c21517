// A switch whose acknowledgement reaches the serial line or the TCP stream damaged or out of
// place: bytes of garbage around it, split into pieces, glued to another frame, for another
// output, or after the switch was given up. Each case ends with nothing left open or busy.

#include "matrix/matrix_fixture.h"

#include "sim/device_faults.h"

namespace mc::test {
namespace {

std::vector<std::uint8_t> AckOf(int output) {
    const CommandFrame f = BuildFrame(command::kSwitch, {.p3 = static_cast<std::uint8_t>(output)});
    return {f.begin(), f.end()};
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& frame, int times) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to)};
}

TEST_F(MatrixPageTest, DamagedOrMisplacedAcknowledgementsOfASwitch) {
    struct Piece {
        std::int64_t atMs;  // after the click
        std::vector<std::uint8_t> bytes;
    };
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        std::vector<std::int64_t> sentAt;
        std::vector<std::string> notices;
        std::string groupC, groupA;
        bool tcp = false;
    };
    // Pieces of one byte each, 1 ms apart from 50 ms on.
    auto singleBytes = [](const std::vector<std::uint8_t>& bytes) {
        std::vector<Piece> pieces;
        for (std::size_t i = 0; i < bytes.size(); ++i) pieces.push_back({50 + static_cast<std::int64_t>(i), {bytes[i]}});
        return pieces;
    };
    const std::vector<std::uint8_t> standby = [] {
        const CommandFrame f = BuildFrame(command::kStandbyReport);
        return std::vector<std::uint8_t>(f.begin(), f.end());
    }();
    // The read-back's reply for output D (input 4), come again late.
    const std::vector<std::uint8_t> queryReplyD = [] {
        const CommandFrame f = BuildFrame(command::kRoutingQuery, {.p1 = 4, .p3 = 4});
        return std::vector<std::uint8_t>(f.begin(), f.end());
    }();
    const std::vector<std::uint8_t> ackC = AckOf(3);
    const std::vector<std::uint8_t> unknownFrame = [] {
        const CommandFrame f = BuildFrame({0x07, 0x07}, {.p1 = 1, .p2 = 2, .p3 = 3});
        return std::vector<std::uint8_t>(f.begin(), f.end());
    }();
    const Case cases[] = {
        {"garbage before it", {{50, Join({*ParseHexText("00 FF 5B 13 77 88"), ackC})}}, {0}, {}, "2", "1"},
        {"a stray frame start before it swallows its head",
         {{50, Join({*ParseHexText("A5 00 01"), ackC})}}, {0, 3000}, {"Time out!"}, "3", "1"},
        {"split in three", {{50, Slice(ackC, 0, 4)}, {70, Slice(ackC, 4, 9)}, {90, Slice(ackC, 9, 13)}}, {0}, {}, "2", "1"},
        {"glued behind a frame the page does not know", {{50, Join({unknownFrame, ackC})}}, {0}, {}, "2", "1"},
        // The acknowledgement names its output: one of output A, which the page did not
        // switch, changes nothing, and output C's switch goes on unanswered.
        {"for another output", {{50, AckOf(1)}}, {0, 3000}, {"Time out!"}, "3", "1"},
        // Too late to count as the switch's, it still shows what the device did.
        {"after the give-up", {{9600, ackC}}, {0, 3000}, {"Time out!"}, "2", "1"},
        // TCP hands over a stream: reads of any size, frames glued together.
        {"TCP: coalesced with a standby report", {{50, Join({ackC, standby})}}, {0}, {"Matrix is in standby mode!"}, "2", "1", true},
        {"TCP: behind 500 bytes of garbage", {{50, Join({std::vector<std::uint8_t>(500, 0x3C), ackC})}}, {0}, {}, "2", "1", true},
        {"TCP: in single bytes behind a doubled start byte", singleBytes(Join({{0xA5}, ackC})), {0}, {}, "2", "1", true},
        {"TCP: in single bytes behind a doubled read-back reply", singleBytes(Join({Repeat(queryReplyD, 2), ackC})), {0}, {}, "2", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.State().routing = {1, 2, 3, 4, 1, 2, 3, 4};
        c.tcp ? ShowOnTcp() : ShowOnSerial();
        device.Faults().silentFor = {command::kSwitch};
        trace.Clear();
        const std::int64_t t0 = loop.NowMs();
        ClickInput('C', 2);
        for (const Piece& p : c.pieces)
            loop.Schedule(t0 + p.atMs, [this, &p, &c] { c.tcp ? TcpRead(p.bytes) : ReceiveSerial(kDeviceCom, p.bytes); });
        loop.RunFor(12000);

        std::vector<std::int64_t> sentAt;
        for (std::int64_t t : SentTimes(SwitchCommand(2, 3))) sentAt.push_back(t - t0);
        EXPECT_EQ(sentAt, c.sentAt);
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_EQ(CheckedInputs('C'), c.groupC);
        EXPECT_EQ(CheckedInputs('A'), c.groupA);
        EXPECT_EQ(page->matrixBusy, 0);
        EXPECT_FALSE(state.noticeShown || state.waitShown);
        device.Faults().silentFor.clear();
    }
}

}  // namespace
}  // namespace mc::test
