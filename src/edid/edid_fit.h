#pragma once
// Making an EDID of more than two blocks into the 256 bytes the device takes: the base block
// and the first CTA-861 block, byte 126 set to 1 and both checksums made anew. An EDID with
// no CTA-861 block keeps the base block alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mc::edid {

// EDIDs hold at most 256 blocks.
inline constexpr std::size_t kLongestEdid = 256 * 128;

struct FittedEdid {
    std::vector<std::uint8_t> bytes;    // empty when the EDID is not valid
    std::vector<std::string> leftOut;   // "block 2 (DisplayID Extension Block)"
    std::string problem;                // why the EDID is not valid
};

// `edid` must be a whole valid EDID: a multiple of 128 bytes with the header, byte 126
// counting the blocks behind the base block, and every block summing to 0.
FittedEdid FitEdid(std::span<const std::uint8_t> edid);

}  // namespace mc::edid
