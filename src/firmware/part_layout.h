#pragma once
// How the upgrade divides an image into parts: part 1 always runs to the end of the image;
// the end of any other part is the next marker of part 2 or 3 the scan finds behind it.
// The page's state machine and matrix-fwpack's "info" both use these rules.

#include <cstdint>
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

// The device's 64 KiB boundary: once it has stored part 1's block of index 240, the next one
// sent is index 256, so blocks 241..255 never travel.
inline constexpr std::uint64_t kBlockBeforeBoundary = 240;
inline constexpr std::uint64_t kBlockAfterBoundary = 256;

// One part as the upgrade will find it.
struct PlannedPart {
    int part = 0;
    std::uint64_t markerOffset = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataLength = 0;
    std::uint64_t Blocks() const { return LastBlock(dataLength) + 1; }
    // Part 1 ending among the skipped blocks never gets its last-block command, and the
    // upgrade ends in "Time out!".
    bool EndsInBoundaryGap() const {
        const std::uint64_t last = LastBlock(dataLength);
        return part == 1 && last > kBlockBeforeBoundary && last < kBlockAfterBoundary;
    }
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

}  // namespace mc::firmware
