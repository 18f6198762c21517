/*
 * These tests feed command frames to a simulated switcher in memory and check the bytes, delays
 * and state that come back, with no port or socket involved. Most go through one helper that
 * delivers a whole frame and returns its single reply. Others hand over raw bytes, to reach frame
 * assembly and the packet transfers that follow certain frames. Replies are checked by position:
 * bytes 2 and 3 repeat the group and command, and the parameters start at byte 4. Faults and state
 * are set directly on the device before the frame they are to affect.
 */
#include "sim/matrix_device.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "sim/discovery_reply.h"

namespace mc::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const CommandFrame& f) { return {f.begin(), f.end()}; }

// The one reply to one frame.
Bytes Ask(MatrixDevice& device, const CommandFrame& f) {
    // The result is empty both for silence and for more than one reply, so a test of empty() means
    // "not exactly one reply" and a size check must come before any slicing.
    const auto replies = device.Receive(ToBytes(f));
    if (replies.size() != 1) return {};
    return replies[0].bytes;
}

// Adds the bytes as signed values, so 0xA5 counts as -91 and 0x5B as +91 and the two start bytes
// cancel out.
std::int32_t SignedSum(const Bytes& b) {
    return std::accumulate(b.begin(), b.end(), 0, [](int s, std::uint8_t x) { return s + static_cast<std::int8_t>(x); });
}

// One row of the answer table. The reply holds only bytes 2 to 6; the start bytes and the checksum
// are checked separately, for every row alike.
struct AnswerCase {
    const char* name;
    CommandFrame command;
    std::array<std::uint8_t, 5> reply;  // bytes 2..6
};

TEST(MatrixDevice, AnswersEachCommandWithItsReply) {
    // Each reply lists group, command, p1, p2 and p3. For "switch 2 to C" the command carries
    // input 2 in p1 and output 3 in p3; the answer has the result 0x00 in byte 4 and repeats the
    // output, 3, in byte 6. With output 0 the result becomes 0xFF.
    const AnswerCase cases[] = {
        {"device type", BuildFrame({0x01, 0x01}, {.p6 = 0x40}), {0x01, 0x01, 0x01, 0x00, 0x00}},
        {"size 4x4", BuildFrame({0x01, 0x02}), {0x01, 0x02, 4, 0x00, 4}},
        {"version 1.2", BuildFrame({0x01, 0x03}), {0x01, 0x03, 1, 0x00, 2}},
        {"input 1 connected", BuildFrame({0x01, 0x04}, {.p1 = 1}), {0x01, 0x04, 1, 0x00, 0x01}},
        {"input 5 absent", BuildFrame({0x01, 0x04}, {.p1 = 5}), {0x01, 0x04, 5, 0x00, 0xFF}},
        {"output 9 absent", BuildFrame({0x01, 0x05}, {.p1 = 9}), {0x01, 0x05, 9, 0x00, 0xFF}},
        {"IR state on", BuildFrame({0x01, 0x0A}), {0x01, 0x0A, 0, 0, 0x0F}},
        {"beep state on", BuildFrame({0x01, 0x0B}), {0x01, 0x0B, 0, 0, 0x0F}},
        {"EDID status", BuildFrame({0x01, 0x0C}, {.p1 = 2}), {0x01, 0x0C, 2, 0, kDefaultEdidCode}},
        {"routing of output 3", BuildFrame({0x02, 0x01}, {.p1 = 3}), {0x02, 0x01, 3, 0, 3}},
        {"switch 2 to C", BuildFrame({0x02, 0x03}, {.p1 = 2, .p3 = 3}), {0x02, 0x03, 0x00, 0, 3}},
        {"switch to output 0", BuildFrame({0x02, 0x03}, {.p1 = 2}), {0x02, 0x03, 0xFF, 0, 0}},
        {"EDID prepare", BuildFrame({0x03, 0x08}, {.p1 = 0xF0}), {0x03, 0x08, 0, 0, 0}},
        {"EDID setting check", BuildFrame({0x03, 0x0B}), {0x03, 0x0B, 0x00, 0, 0}},
        {"set mode one input", BuildFrame({0x03, 0x02}, {.p1 = 6, .p2 = 0xF0, .p3 = 2}), {0x03, 0x02, 0, 0, 2}},
        {"copy from B to IN2", BuildFrame({0x03, 0x04}, {.p1 = 2, .p3 = 2}), {0x03, 0x04, 0x00, 0, 2}},
        {"copy from absent E", BuildFrame({0x03, 0x04}, {.p1 = 5, .p3 = 2}), {0x03, 0x04, 0xFF, 0, 2}},
        {"download request", BuildFrame({0x03, 0x07}, {.p1 = 1, .p2 = 0xF0}), {0x03, 0x07, 0xAA, 0, 0}},
        {"set IR off", BuildFrame({0x05, 0x01}, {.p1 = 0xF0}), {0x05, 0x01, 0, 0, 0x00}},
        {"set beep bad value", BuildFrame({0x06, 0x01}, {.p1 = 0x33}), {0x06, 0x01, 0, 0, 0xFF}},
        {"firmware part 1 start", BuildFrame({0x20, 0x01}, {.p1 = 0x01, .p6 = 0x40}), {0x20, 0x01, 0xAA, 0, 0}},
        {"firmware part 3 start", BuildFrame({0x20, 0x02}, {.p1 = 0x03, .p6 = 0x40}), {0x20, 0x02, 0xFE, 0, 0}},
        {"firmware prepare", BuildFrame({0x20, 0x01}, {.p1 = 0x80, .p6 = 0x40}), {0x20, 0x01, 0x00, 0, 0}},
        {"unknown command", BuildFrame({0x07, 0x07}, {.p1 = 1}), {0x07, 0x07, 0xFF, 0, 0}},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each row keeps the rows independent: "set IR off", for instance, cannot
        // change what another row reads, and rows can be added in any order.
        MatrixDevice device;
        const Bytes reply = Ask(device, c.command);
        // This has to stop the test on an empty reply, because the slice from byte 2 to byte 7
        // below would otherwise run past the end.
        ASSERT_EQ(reply.size(), kFrameSize);
        CommandFrame f{};
        FrameFromBytes(reply, f);
        EXPECT_TRUE(HasFrameStart(reply));
        EXPECT_TRUE(ChecksumValid(f));
        EXPECT_EQ(Bytes(reply.begin() + 2, reply.begin() + 7), Bytes(c.reply.begin(), c.reply.end()));
        // Small replies also pass the pages' signed-sum test.
        if (c.command[kFrameGroup] <= 0x02) {
            // The sum must be exactly 0, not just a multiple of 256. Groups above 0x02 are not
            // held to this.
            EXPECT_EQ(SignedSum(reply), 0);
        }
    }
}

// One device is kept for the whole test, since each query reads what an earlier command left
// behind.
TEST(MatrixDevice, CommandsChangeTheStateThatIsReadBack) {
    MatrixDevice device;
    Ask(device, BuildFrame({0x02, 0x03}, {.p1 = 4, .p3 = 1}));          // input 4 to output A
    Ask(device, BuildFrame({0x06, 0x01}, {.p1 = 0xF0}));             // beep off
    // Sent before the copy to IN3, so that input 1 ends with the common mode while input 3 ends
    // with the copied EDID.
    Ask(device, BuildFrame({0x03, 0x01}, {.p1 = 6, .p2 = 0xF0}));          // all inputs mode 6
    Ask(device, BuildFrame({0x03, 0x04}, {.p1 = 2, .p3 = 3}));          // IN3 copies output B
    // Byte 6 of the routing answer is the input now feeding the output asked for, here input 4 on
    // output 1 (A).
    EXPECT_EQ(Ask(device, BuildFrame({0x02, 0x01}, {.p1 = 1}))[6], 4);
    EXPECT_EQ(Ask(device, BuildFrame({0x01, 0x0B}))[6], 0xFF);
    // The status code is one below the mode number in the command: mode 6 reads back as 5.
    EXPECT_EQ(Ask(device, BuildFrame({0x01, 0x0C}, {.p1 = 1}))[6], 5);
    // Copy codes run on from output A, so output B, number 2, gives the code for A plus 1.
    EXPECT_EQ(Ask(device, BuildFrame({0x01, 0x0C}, {.p1 = 3}))[6], kEdidCopiedFromOutputA + 1);

    // The lock is set in the state directly. With it, byte 4 of the setting check turns from the
    // 0x00 of the answer table to 0x0F.
    device.State().edidSwitchLocked = true;
    EXPECT_EQ(Ask(device, BuildFrame({0x03, 0x0B}))[4], 0x0F);
}

TEST(MatrixDevice, IdentificationFillsTheEightParameterBytes) {
    MatrixDevice device;
    const Bytes reply = Ask(device, BuildFrame({0x01, 0x06}));
    // The name takes all of bytes 4 to 11, exactly eight characters, with no room for a
    // terminator.
    EXPECT_EQ(std::string(reply.begin() + 4, reply.begin() + 12), "MX44-SIM");
}

TEST(MatrixDevice, ResynchronisesOnFrameStartAndIgnoresCorruptFrames) {
    MatrixDevice device;
    // The first A5 is followed by 00 and the 5B has no A5 right before it, so neither may be taken
    // as a frame start.
    Bytes stream = {0x00, 0xA5, 0x00, 0x5B, 0xA5};  // noise, then a frame starting at the last A5
    const CommandFrame q = BuildFrame({0x02, 0x01}, {.p1 = 2});
    // The query is added from its second byte, as the A5 that ends the noise already serves as its
    // first.
    stream.insert(stream.end(), q.begin() + 1, q.end());
    CommandFrame corrupt = BuildFrame({0x02, 0x01}, {.p1 = 1});
    // Flipping one bit guarantees a wrong checksum. The corrupt frame asks about output 1 and the
    // good one about output 2, so byte 4 of the reply shows which was answered.
    corrupt[kFrameChecksum] ^= 1;
    stream.insert(stream.end(), corrupt.begin(), corrupt.end());
    const auto replies = device.Receive(stream);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes[4], 2);
    // The count takes in only the frame with a valid checksum, not the corrupt one.
    EXPECT_EQ(device.FramesReceived(), 1);

    // A frame split over several deliveries.
    EXPECT_TRUE(device.Receive(Bytes(q.begin(), q.begin() + 5)).empty());
    // The first five bytes must be kept between the two calls for the rest to complete a frame.
    EXPECT_EQ(device.Receive(Bytes(q.begin() + 5, q.end())).size(), 1u);
}

// The EDID packet and firmware blocks are answered with explicit failures until the device
// takes them; the raw bytes never leak into frame assembly.
TEST(MatrixDevice, RawTransfersAreAnsweredNotSupported) {
    MatrixDevice device;
    // This frame announces a raw packet and gets no reply itself; the answer comes after the
    // packet. Its p4 is expected back in byte 7.
    EXPECT_TRUE(device.Receive(ToBytes(BuildFrame({0x03, 0x07}, {.p1 = 0x56, .p4 = 0x01}))).empty());
    // The packet begins with A5 5B and goes on with A5, so any byte that reached frame assembly
    // would look like the start of a frame.
    Bytes packet(kEdidDownloadPacketSize, 0xA5);
    packet[1] = 0x5B;
    auto replies = device.Receive(packet);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes[4], kEdidNotSupported);
    EXPECT_EQ(replies[0].bytes[7], 0x01);

    EXPECT_TRUE(device.Receive(ToBytes(BuildFrame({0x20, 0x01}, {.p1 = 0xAA, .p4 = 1, .p5 = 1, .p6 = 0x40}))).empty());
    // One byte short of a block there is still no answer; the single byte that follows completes
    // the block and brings it.
    EXPECT_TRUE(device.Receive(Bytes(kFirmwareBlockSize - 1, 0)).empty());
    replies = device.Receive(Bytes{0});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Bytes(replies[0].bytes.begin() + 2, replies[0].bytes.begin() + 5), (Bytes{0x20, 0x01, kFirmwareRefused}));
    EXPECT_EQ(Ask(device, BuildFrame({0x01, 0x02})).size(), kFrameSize);  // framing intact
}

// After a ready answer the packet is taken: the target inputs keep its EDID and report it as
// downloaded; the next packet, with no request before it, is refused.
TEST(MatrixDevice, DownloadPacketAfterTheReadyAnswerIsTaken) {
    MatrixDevice device;
    // The request names input 2 in p1, and 0xAA in byte 4 is the ready answer that lets the next
    // packet be taken.
    EXPECT_EQ(Ask(device, BuildFrame({0x03, 0x07}, {.p1 = 2, .p2 = 0xF0}))[4], 0xAA);
    EXPECT_TRUE(device.Receive(ToBytes(BuildFrame({0x03, 0x07}, {.p1 = 0x56, .p4 = 0x01}))).empty());
    Bytes packet(kEdidDownloadPacketSize, 0);
    // The EDID starts at index 1 of the packet, not 0. The rising values would expose a copy
    // shifted by one byte.
    for (std::size_t i = 0; i < kEdidSize; ++i) packet[1 + i] = static_cast<std::uint8_t>(i);
    auto replies = device.Receive(packet);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Bytes(replies[0].bytes.begin() + 2, replies[0].bytes.begin() + 8), (Bytes{0x03, 0x07, 0x00, 0, 0, 0x01}));
    // Inputs count from 1 in frames and from 0 in the state, so input 2 is entry 1.
    EXPECT_TRUE(std::equal(packet.begin() + 1, packet.begin() + 257, device.State().downloadedEdid[1].begin()));
    EXPECT_EQ(Ask(device, BuildFrame({0x01, 0x0C}, {.p1 = 2}))[6], kEdidDownloadedCode);
    // Input 1 was not a target and must keep its default code.
    EXPECT_EQ(Ask(device, BuildFrame({0x01, 0x0C}, {.p1 = 1}))[6], kDefaultEdidCode);

    // Here p1 is 0xFE instead of an input number, and the packet then goes to every input, as the
    // loop over the codes checks.
    EXPECT_EQ(Ask(device, BuildFrame({0x03, 0x06}, {.p1 = 0xFE, .p2 = 0xF0}))[4], 0xAA);
    device.Receive(ToBytes(BuildFrame({0x03, 0x06}, {.p1 = 0x56, .p4 = 0x01})));
    EXPECT_EQ(device.Receive(packet).at(0).bytes[4], kResultOk);
    for (std::uint8_t code : device.State().edidCode) EXPECT_EQ(code, kEdidDownloadedCode);

    // The previous packet used up the ready answer, so the same announcement and packet are now
    // refused.
    device.Receive(ToBytes(BuildFrame({0x03, 0x06}, {.p1 = 0x56, .p4 = 0x01})));
    EXPECT_EQ(device.Receive(packet).at(0).bytes[4], kEdidNotSupported);
}

// Each block has its own device, so a fault set in one cannot affect the next.
TEST(MatrixDevice, FaultTable) {
    const CommandFrame query = BuildFrame({0x01, 0x04}, {.p1 = 1});
    const CommandFrame other = BuildFrame({0x01, 0x05}, {.p1 = 1});
    const CommandKey queryKey{0x01, 0x04};
    {
        SCOPED_TRACE("replyLatencyMs");
        MatrixDevice d;
        d.Faults().replyLatencyMs = 700;
        // The latency is only reported with the reply; Receive does not wait 700 ms.
        EXPECT_EQ(d.Receive(ToBytes(query)).at(0).delayMs, 700);
    }
    {
        SCOPED_TRACE("silentFor");
        MatrixDevice d;
        d.Faults().silentFor = {{0x02, 0x03}};
        EXPECT_TRUE(d.Receive(ToBytes(BuildFrame({0x02, 0x03}, {.p1 = 3, .p3 = 1}))).empty());
        EXPECT_EQ(d.State().routing[0], 1);  // the lost command had no effect
        EXPECT_EQ(Ask(d, other).size(), kFrameSize);
    }
    {
        SCOPED_TRACE("silentAfterFrames");
        MatrixDevice d;
        d.Faults().silentAfterFrames = 2;
        EXPECT_EQ(Ask(d, query).size(), kFrameSize);
        EXPECT_EQ(Ask(d, query).size(), kFrameSize);
        // Both allowed frames were answered, so the third is the first to meet silence.
        EXPECT_TRUE(Ask(d, query).empty());
    }
    {
        SCOPED_TRACE("wrongChecksumFor");
        MatrixDevice d;
        d.Faults().wrongChecksumFor = {queryKey};
        CommandFrame f{};
        FrameFromBytes(Ask(d, query), f);
        EXPECT_FALSE(ChecksumValid(f));
        FrameFromBytes(Ask(d, other), f);
        EXPECT_TRUE(ChecksumValid(f));
    }
    {
        SCOPED_TRACE("standbyFor and the standby state");
        MatrixDevice d;
        d.Faults().standbyFor = {queryKey};
        CommandFrame f{};
        FrameFromBytes(Ask(d, query), f);
        // A standby report stands in place of the normal answer but still carries a valid
        // checksum.
        EXPECT_TRUE(IsStandbyReport(f) && ChecksumValid(f));
        FrameFromBytes(Ask(d, other), f);
        EXPECT_FALSE(IsStandbyReport(f));
        // The fault covers only the commands listed, while the standby state also changes the
        // answer to a command that is not listed.
        d.State().standby = true;
        FrameFromBytes(Ask(d, other), f);
        EXPECT_TRUE(IsStandbyReport(f));
    }
    {
        SCOPED_TRACE("refuseUpgradePart");
        MatrixDevice d;
        d.Faults().refuseUpgradePart = 2;
        // Command 0x02 in group 0x20 starts part 2 and is refused; command 0x01 with the same
        // parameters starts part 1 and still gets 0xAA.
        EXPECT_EQ(Ask(d, BuildFrame({0x20, 0x02}, {.p1 = 0x01, .p6 = 0x40}))[4], kFirmwareRefused);
        EXPECT_EQ(Ask(d, BuildFrame({0x20, 0x01}, {.p1 = 0x01, .p6 = 0x40}))[4], 0xAA);
    }
    {
        SCOPED_TRACE("reboot and neverBackFromReboot");
        const CommandFrame type = BuildFrame({0x01, 0x01}, {.p6 = 0x40});
        MatrixDevice d;
        d.Reboot();
        // The silence after a reboot is counted in queries, not in time, so exactly this many go
        // unanswered and the next one is answered.
        for (int i = 0; i < MatrixDevice::kRebootSilentQueries; ++i) EXPECT_TRUE(Ask(d, type).empty());
        EXPECT_EQ(Ask(d, type).size(), kFrameSize);
        d.Faults().neverBackFromReboot = true;
        d.Reboot();
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(Ask(d, type).empty());
    }
    {
        SCOPED_TRACE("dropTcpAfterFrames");
        MatrixDevice d;
        d.Faults().dropTcpAfterFrames = 2;
        // Frames are counted from here: the drop falls due after the second, and opening a
        // connection again starts the count afresh.
        d.ConnectionOpened();
        Ask(d, query);
        EXPECT_FALSE(d.ConnectionDropDue());
        Ask(d, query);
        EXPECT_TRUE(d.ConnectionDropDue());
        d.ConnectionOpened();
        EXPECT_FALSE(d.ConnectionDropDue());
    }
}

TEST(DiscoveryReply, CarriesMacAddressAndMarker) {
    DeviceState s;
    s.ip = {10, 77, 0, 9};
    const Bytes r = BuildDiscoveryReply(s);
    // The length check protects the fixed offsets read below: MAC address in bytes 0 to 5, IP
    // address in 6 to 9, marker in 18 and 19.
    ASSERT_GE(r.size(), 49u);
    EXPECT_EQ(Bytes(r.begin(), r.begin() + 6), Bytes(s.mac.begin(), s.mac.end()));
    EXPECT_EQ(Bytes(r.begin() + 6, r.begin() + 10), (Bytes{10, 77, 0, 9}));
    EXPECT_EQ(r[18], 0x77);
    EXPECT_EQ(r[19], 0x88);
    EXPECT_TRUE(IsDiscoveryRequest({'a'}));
    // A request is the single byte 'a'; a longer message that begins with it does not count.
    EXPECT_FALSE(IsDiscoveryRequest({'a', 'a'}));
}

}  // namespace
}  // namespace mc::sim
