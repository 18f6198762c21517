#pragma once
// The firmware file: up to four controller images, each behind its two-byte section marker,
// in a fixed order, with no header, length or checksum, every byte combined by exclusive-or
// with a key built from the file's length. The writer (matrix-fwpack) and the reader (the
// FW Upgrade page) share this code, so they agree on the layout and the key.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mc::firmware {

// The fixed byte of the file format that the length is combined with to make the key.
inline constexpr std::uint8_t scrambleConstant = 0x6D;

// The key of a file of `length` bytes.
constexpr std::uint8_t ScrambleKey(std::uint64_t length) {
    return static_cast<std::uint8_t>((length & 0xFFu) ^ scrambleConstant);
}

// Applies the key of `length` to the first `length` bytes of `bytes`, in place. The same
// call scrambles a plain layout and unscrambles a file.
void UnscrambleImage(std::span<std::uint8_t> bytes, std::uint64_t length);

// The section of one controller: its marker, the part the upgrade calls it, the label of the
// page's messages (parts 1 and 2 only) and bytes 2..4 of the frame that starts it.
struct SectionMarker {
    std::uint8_t first, second;
    int part;
    std::string_view controller;  // as matrix-fwpack names it
    std::string_view label;       // empty for parts 3 and 4
    std::array<std::uint8_t, 3> startCommand;
};

inline constexpr std::array<SectionMarker, 4> kSectionMarkers{{
    {0xA5, 0x5A, 1, "main", "Part_1.1.0.0", {0x20, 0x01, 0x01}},
    {0xA4, 0x5B, 2, "slave 1", "Part_2.1.0.0", {0x20, 0x02, 0x01}},
    {0xA3, 0x5C, 3, "IR 2", "", {0x20, 0x02, 0x03}},
    {0xA2, 0x5D, 4, "panel 3", "", {0x20, 0x04, 0x01}},
}};

// The row of the marker (first, second), if it is one.
const SectionMarker* FindSectionMarker(std::uint8_t first, std::uint8_t second);
const SectionMarker& MarkerOfPart(int part);

// The images of the main, slave 1, IR 2 and panel 3 controllers, in that order; an empty
// image has no section.
using ControllerImages = std::array<std::span<const std::uint8_t>, 4>;

// Every present section in order, unscrambled.
std::vector<std::uint8_t> PlainLayout(const ControllerImages& images);
// The file's bytes: the plain layout scrambled with the key of its length.
std::vector<std::uint8_t> MergedImage(const ControllerImages& images);

}  // namespace mc::firmware
