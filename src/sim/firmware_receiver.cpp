/*
 * Receives firmware parts block by block. Command accepts the start of a part and clears its
 * image, then lets data and last-block commands pass without a reply because a block follows;
 * Block checks, stores and acknowledges that block. The part, segment and last block number
 * persist between calls, so blocks are placed by what came before them.
 */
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

std::uint8_t Cmd(const CommandFrame& f) { return f[kFrameCommand]; }

// Part 3 starts with 20 02 03 and sends its blocks with command 03.
int StartedPart(const CommandFrame& f) {
    // Parts 2 and 3 share command 02, so byte 4 decides between them; 0 means the frame starts no
    // part.
    if (BodyOf(f).p1 == 0x01 && Cmd(f) == 0x01) return 1;
    if (BodyOf(f).p1 == 0x01 && Cmd(f) == 0x02) return 2;
    if (BodyOf(f).p1 == 0x03 && Cmd(f) == 0x02) return 3;
    if (BodyOf(f).p1 == 0x01 && Cmd(f) == 0x04) return 4;
    return 0;
}

CommandFrame Reply(const CommandFrame& f, const FrameBody& body = {}) {
    return BuildFrame({command::kFirmwareGroup, Cmd(f)}, body);
}

// The first byte balances the 256 data bytes to 0 modulo 256: data adding up to 0x30 needs 0xD0.
// The caller must have checked that 257 bytes are present.
bool SumValid(std::span<const std::uint8_t> raw) {
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i <= kDataSize; ++i) sum = static_cast<std::uint8_t>(sum + raw[i]);
    return static_cast<std::uint8_t>(raw[0] + sum) == 0;
}

}  // namespace

FirmwareReceiver::CommandAnswer FirmwareReceiver::Command(const CommandFrame& f, const DeviceFaults& faults) {
    if (const int part = StartedPart(f)) {
        // Refused before any member changes, so a part already in progress stays open. The default
        // fault value 0 matches no part.
        if (part == faults.refuseUpgradePart) return {Reply(f, {.p1 = kFirmwareRefused})};
        startedPart_ = part;
        segment_ = 0;
        // Below any block number, so a first block 0 does not count as a step back into a new
        // segment.
        lastNumber_ = -1;
        received_[static_cast<std::size_t>(part)].clear();
        return {Reply(f, {.p1 = part == 3 ? kPart3Accepted : kStartAccepted})};
    }
    switch (BodyOf(f).p1) {
        case kPrepare80:
        case kPrepare10: return {Reply(f)};
        case kDataCommand:
        case kLastBlockCommand: return {std::nullopt};
        default: return {UnknownCommandReply(f)};
    }
}

// A block of a part that was not started, or with a wrong sum, is refused.
FirmwareReceiver::BlockAnswer FirmwareReceiver::Block(const CommandFrame& command, std::span<const std::uint8_t> raw) {
    const int part = Cmd(command);
    // The size test must precede SumValid, which reads up to raw[256]. A refused block moves
    // neither the segment nor the last number, so it can be sent again.
    if (part != startedPart_ || raw.size() < kDataSize + 1 || !SumValid(raw)) return {Reply(command, {.p1 = kFirmwareRefused})};
    const bool announced240 = BodyOf(command).p6 == kBoundaryMark;
    const int number = announced240 ? static_cast<int>(kBoundaryBlock) : BodyOf(command).p7;
    // Going from 255 to 0 starts a new segment; repeating a number stays in place and overwrites
    // the same 256 bytes.
    if (number < lastNumber_) ++segment_;
    // Block 2 in segment 1 lands at 65536 + 512 = 66048.
    const std::uint64_t offset = segment_ * kSegmentSize + static_cast<std::uint64_t>(number) * kDataSize;
    lastNumber_ = number;
    std::vector<std::uint8_t>& image = received_[static_cast<std::size_t>(part)];
    // Grows the image only when needed, so a resent block does not cut off later data; skipped
    // positions are filled with zeros.
    if (image.size() < offset + kDataSize) image.resize(static_cast<std::size_t>(offset + kDataSize));
    std::copy_n(raw.begin() + 1, kDataSize, image.begin() + static_cast<std::ptrdiff_t>(offset));

    if (BodyOf(command).p1 == kLastBlockCommand) {
        // Closes the part, so a later block for it is refused until a new start command.
        startedPart_ = 0;
        return {Reply(command, {.p3 = kWrittenMark, .p5 = 1, .p6 = kBlockMark, .p7 = BodyOf(command).p7}), true};
    }
    if (announced240 && part == 1) {
        // The segment advances here, so the last number is reset as well; otherwise the following
        // block 0 would be below 240 and advance it a second time.
        ++segment_;
        lastNumber_ = -1;
        return {Reply(command, {.p4 = 1, .p5 = 1, .p6 = kBoundaryMark, .p7 = 1})};
    }
    return {Reply(command, {.p4 = 1, .p5 = 1, .p6 = kBlockMark, .p7 = static_cast<std::uint8_t>(number)})};
}

}  // namespace mc::sim
