#include "sim/firmware_receiver.h"

#include <algorithm>

#include "sim/device_commands.h"

namespace mc::sim {
namespace {

constexpr std::uint8_t kStartAccepted = 0xAA;
constexpr std::uint8_t kPart3Accepted = 0xFE;
constexpr std::uint8_t kDataCommand = 0xAA;
constexpr std::uint8_t kLastBlockCommand = 0x56;
constexpr std::uint8_t kPrepare80 = 0x80;
constexpr std::uint8_t kPrepare10 = 0x10;
constexpr std::uint8_t kBlockMark = 0x40;
constexpr std::uint8_t kBoundaryMark = 0xB0;
constexpr std::uint8_t kWrittenMark = 0xFE;
constexpr std::uint64_t kBoundaryBlock = 240;
constexpr std::uint64_t kSegmentSize = 65536;
constexpr std::size_t kDataSize = 256;
constexpr std::size_t kMarkByte = 9, kNumberByte = 10;

std::uint8_t Cmd(const CommandFrame& f) { return f[kFrameCommand]; }
std::uint8_t P1(const CommandFrame& f) { return f[kFrameP1]; }

// Part 3 starts with 20 02 03 and sends its blocks with command 03.
int StartedPart(const CommandFrame& f) {
    if (P1(f) == 0x01 && Cmd(f) == 0x01) return 1;
    if (P1(f) == 0x01 && Cmd(f) == 0x02) return 2;
    if (P1(f) == 0x03 && Cmd(f) == 0x02) return 3;
    if (P1(f) == 0x01 && Cmd(f) == 0x04) return 4;
    return 0;
}

CommandFrame Reply(const CommandFrame& f, std::uint8_t p1, std::uint8_t p3 = 0, std::uint8_t p4 = 0,
                   std::uint8_t p5 = 0, std::uint8_t mark = 0, std::uint8_t number = 0) {
    return BuildFrame(command::kFirmwareGroup, Cmd(f), p1, 0, p3, p4, p5, mark, number);
}

bool SumValid(std::span<const std::uint8_t> raw) {
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i <= kDataSize; ++i) sum = static_cast<std::uint8_t>(sum + raw[i]);
    return static_cast<std::uint8_t>(raw[0] + sum) == 0;
}

}  // namespace

FirmwareReceiver::CommandAnswer FirmwareReceiver::Command(const CommandFrame& f, const DeviceFaults& faults) {
    if (const int part = StartedPart(f)) {
        if (part == faults.refuseUpgradePart) return {Reply(f, kFirmwareRefused)};
        startedPart_ = part;
        segment_ = 0;
        lastNumber_ = -1;
        received_[static_cast<std::size_t>(part)].clear();
        return {Reply(f, part == 3 ? kPart3Accepted : kStartAccepted)};
    }
    switch (P1(f)) {
        case kPrepare80:
        case kPrepare10: return {Reply(f, 0)};
        case kDataCommand:
        case kLastBlockCommand: return {std::nullopt};
        default: return {UnknownCommandReply(f)};
    }
}

// A block of a part that was not started, or with a wrong sum, is refused.
FirmwareReceiver::BlockAnswer FirmwareReceiver::Block(const CommandFrame& command, std::span<const std::uint8_t> raw) {
    const int part = Cmd(command);
    if (part != startedPart_ || raw.size() < kDataSize + 1 || !SumValid(raw)) return {Reply(command, kFirmwareRefused)};
    const bool announced240 = command[kMarkByte] == kBoundaryMark;
    const int number = announced240 ? static_cast<int>(kBoundaryBlock) : command[kNumberByte];
    if (number < lastNumber_) ++segment_;
    const std::uint64_t offset = segment_ * kSegmentSize + static_cast<std::uint64_t>(number) * kDataSize;
    lastNumber_ = number;
    std::vector<std::uint8_t>& image = received_[static_cast<std::size_t>(part)];
    if (image.size() < offset + kDataSize) image.resize(static_cast<std::size_t>(offset + kDataSize));
    std::copy_n(raw.begin() + 1, kDataSize, image.begin() + static_cast<std::ptrdiff_t>(offset));

    if (P1(command) == kLastBlockCommand) {
        startedPart_ = 0;
        return {Reply(command, 0, kWrittenMark, 0, 1, kBlockMark, command[kNumberByte]), true};
    }
    if (announced240 && part == 1) {
        ++segment_;
        lastNumber_ = -1;
        return {Reply(command, 0, 0, 1, 1, kBoundaryMark, 1)};
    }
    return {Reply(command, 0, 0, 1, 1, kBlockMark, static_cast<std::uint8_t>(number))};
}

}  // namespace mc::sim
