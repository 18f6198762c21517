#pragma once
// How the upgrade divides an image into parts: part 1 always runs to the end of the image;
// the end of any other part is the next marker of part 2 or 3 the scan finds behind it.
// The page's state machine and matrix-fwpack's "info" both use these rules.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "firmware/firmware_image.h"

namespace mc::firmware {

inline constexpr std::uint64_t kBlockDataSize = 256;

// The next pair A3/A4 followed by 5B/5C at or after `from`; the image's length when the scan
// finds none, and `from` itself when it is not below the length.
std::uint64_t FindNextMarker(const FirmwareImage& image, std::uint64_t from);

// Index of the last block of a part with `dataLength` bytes: blocks 0..LastBlock are sent,
// so a length that is a multiple of 256 gets one more block of the bytes behind the part.
constexpr std::uint64_t LastBlock(std::uint64_t dataLength) { return dataLength >> 8; }

// The device's 64 KiB banks: once it has stored the block of number 240 in a bank of part 1,
// it acknowledges with B0 and the next block sent is the first of the next bank, so blocks
// 241..255 of every bank never travel.
inline constexpr std::uint64_t kBlockBeforeBoundary = 240;
inline constexpr std::uint64_t kBlocksPerBank = 256;
constexpr bool SkippedAtBoundary(std::uint64_t blockIndex) { return blockIndex % kBlocksPerBank > kBlockBeforeBoundary; }

// The first byte of `part1Data` that lies in a skipped block and is not the padding 0xFF,
// or its size when there is none: such a byte never reaches the device.
std::uint64_t FirstSkippedDataByte(std::span<const std::uint8_t> part1Data);

// One part as the upgrade will find it.
struct PlannedPart {
    int part = 0;
    std::uint64_t markerOffset = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataLength = 0;
    std::uint64_t Blocks() const { return LastBlock(dataLength) + 1; }
    // The blocks that travel: part 1 leaves out the skipped blocks of each bank.
    std::uint64_t SentBlocks() const {
        if (part != 1) return Blocks();
        const std::uint64_t last = LastBlock(dataLength), banks = last / kBlocksPerBank;
        return banks * (kBlockBeforeBoundary + 1) + std::min(last % kBlocksPerBank, kBlockBeforeBoundary) + 1;
    }
    // Part 1 ending among the skipped blocks never gets its last-block command, and the
    // upgrade ends in "Time out!".
    bool EndsInBoundaryGap() const { return part == 1 && SkippedAtBoundary(LastBlock(dataLength)); }
    // A part of one block sends it with the data command, never with the last-block command,
    // so a part 1 or 2 of fewer than 256 data bytes ends in "Time out!".
    bool NeverCompletes() const { return (part == 1 || part == 2) && LastBlock(dataLength) == 0; }
};

struct UpgradePlan {
    std::vector<PlannedPart> parts;
    // Offset of two bytes where the upgrade expected a marker and found none, or one of a
    // part that already ran; the upgrade fails there with "Upgrade failed!".
    bool badMarker = false;
    std::uint64_t badMarkerOffset = 0;
};

// The parts in the order the upgrade runs them, up to the first it does not carry further
// (part 3 is transferred but never completed, part 4 only started).
UpgradePlan PlanUpgrade(const FirmwareImage& image);

// The first main marker behind offset 0 of an image that begins with another section, or 0.
// The scan never starts a section there, so the upgrade carries it as the data of the part
// before it. The bytes A5 5A are as likely inside any controller's data as at a misplaced
// main section, so only matrix-fwpack's "info" mentions them; the upgrade refuses nothing.
std::uint64_t MainMarkerBehind(const FirmwareImage& image);

}  // namespace mc::firmware
