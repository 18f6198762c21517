// The simulated switcher's side of an upgrade, frame by frame: what it refuses, how it
// acknowledges, where it puts each block, and when it restarts.

#include <gtest/gtest.h>

#include <vector>

#include "sim/device_commands.h"
#include "sim/matrix_device.h"

namespace mc::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::MatrixDevice;

Bytes Block(std::uint8_t fill, bool goodSum = true) {
    Bytes b(sim::kFirmwareBlockSize, fill);
    b[0] = static_cast<std::uint8_t>(0 - fill * 256 + (goodSum ? 0 : 1));
    return b;
}

// The reply's bytes 4..10, or empty when the device said nothing.
Bytes Answer(MatrixDevice& device, const CommandFrame& command, const Bytes& block = {}) {
    std::vector<sim::DeviceReply> replies = device.Receive(command);
    if (!block.empty()) replies = device.Receive(block);
    if (replies.empty()) return {};
    return Bytes(replies[0].bytes.begin() + 4, replies[0].bytes.begin() + 11);
}

CommandFrame Data(std::uint8_t part, std::uint8_t mark, std::uint8_t number) {
    return BuildFrame({0x20, part}, {.p1 = 0xAA, .p4 = 1, .p5 = 1, .p6 = mark, .p7 = number});
}

TEST(FirmwareReceiver, RefusesBlocksOfAPartNotStartedOrWithAWrongSum) {
    MatrixDevice device;
    EXPECT_EQ(Answer(device, Data(1, 0x40, 0), Block(1))[0], sim::kFirmwareRefused) << "no start yet";
    ASSERT_EQ(Answer(device, BuildFrame({0x20, 0x01}, {.p1 = 0x01, .p6 = 0x40}))[0], 0xAA);
    EXPECT_EQ(Answer(device, Data(1, 0x40, 0), Block(1, false))[0], sim::kFirmwareRefused) << "wrong sum";
    EXPECT_EQ(Answer(device, Data(2, 0x40, 0), Block(1))[0], sim::kFirmwareRefused) << "another part";
    EXPECT_EQ(Answer(device, Data(1, 0x40, 0), Block(1)), (Bytes{0, 0, 0, 1, 1, 0x40, 0}));
    EXPECT_TRUE(device.Firmware().Received(2).empty());
}

TEST(FirmwareReceiver, PlacesBlocksByNumberAcrossTheBoundaryAndRestartsAfterTheLast) {
    MatrixDevice device;
    Answer(device, BuildFrame({0x20, 0x01}, {.p1 = 0x01, .p6 = 0x40}));
    EXPECT_EQ(Answer(device, Data(1, 0x40, 3), Block(3)), (Bytes{0, 0, 0, 1, 1, 0x40, 3}));
    // Every B0 01 is block 240 of its 64 KiB and the boundary: the next block opens the next.
    EXPECT_EQ(Answer(device, Data(1, 0xB0, 1), Block(0xF0)), (Bytes{0, 0, 0, 1, 1, 0xB0, 1}));
    EXPECT_EQ(Answer(device, Data(1, 0x40, 0), Block(0x10)), (Bytes{0, 0, 0, 1, 1, 0x40, 0}));
    EXPECT_EQ(Answer(device, Data(1, 0xB0, 1), Block(0x11)), (Bytes{0, 0, 0, 1, 1, 0xB0, 1}));
    EXPECT_EQ(Answer(device, Data(1, 0x40, 2), Block(0x12)), (Bytes{0, 0, 0, 1, 1, 0x40, 2}));
    // A number below the last starts the next 64 KiB.
    EXPECT_EQ(Answer(device, Data(1, 0x40, 1), Block(0x13)), (Bytes{0, 0, 0, 1, 1, 0x40, 1}));
    const CommandFrame last = BuildFrame({0x20, 0x01}, {.p1 = 0x56, .p3 = 0xFE, .p5 = 1, .p6 = 0x40, .p7 = 5});
    EXPECT_EQ(Answer(device, last, Block(0x14)), (Bytes{0, 0, 0xFE, 0, 1, 0x40, 5}));

    const Bytes& r = device.Firmware().Received(1);
    ASSERT_EQ(r.size(), 3u * 65536 + 6 * 256);
    EXPECT_EQ(r[3 * 256], 3);
    EXPECT_EQ(r[240 * 256], 0xF0);
    EXPECT_EQ(r[65536], 0x10);
    EXPECT_EQ(r[65536 + 240 * 256], 0x11);
    EXPECT_EQ(r[2 * 65536 + 2 * 256], 0x12);
    EXPECT_EQ(r[3 * 65536 + 1 * 256], 0x13);
    EXPECT_EQ(r[3 * 65536 + 5 * 256], 0x14);

    // Restarting: the next frames go unanswered, then the device is back.
    const CommandFrame type = BuildFrame({0x01, 0x01}, {.p6 = 0x40});
    for (int i = 0; i < MatrixDevice::kRebootSilentQueries; ++i) EXPECT_TRUE(Answer(device, type).empty());
    EXPECT_EQ(Answer(device, type)[0], 1);
}

// Part 3 starts as 20 02 03, is accepted as 20 02 FE, and sends its blocks as command 03.
TEST(FirmwareReceiver, Part3StartsUnderCommand2) {
    MatrixDevice device;
    EXPECT_EQ(Answer(device, BuildFrame({0x20, 0x02}, {.p1 = 0x03, .p6 = 0x40}))[0], 0xFE);
    EXPECT_EQ(Answer(device, Data(3, 0x40, 0), Block(7)), (Bytes{0, 0, 0, 1, 1, 0x40, 0}));
    EXPECT_EQ(device.Firmware().Received(3).at(0), 7);
}

}  // namespace
}  // namespace mc::test
