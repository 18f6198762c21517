#pragma once
// Making an EDID of more than two blocks into the 256 bytes the device takes: the base block
// and the first CTA-861 block, byte 126 set to 1 and both checksums made anew. An EDID with
// no CTA-861 block keeps the base block alone. An extension override in the kept block is
// made to count the one block the fitted EDID holds, or dropped when it holds no count, so
// that no source asks for a block the device does not have.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edid/edid_info.h"

namespace mc::edid {

// EDIDs hold at most 256 blocks.
inline constexpr std::size_t kLongestEdid = 256 * 128;

struct LeftOutBlock {
    std::size_t index = 0;              // its place in the EDID, from 1
    std::string kind;                   // "DisplayID Extension Block"
    std::vector<VideoMode> modes;       // the modes it names that the fitted EDID does not
    std::optional<VideoMode> preferred;  // the timing it calls preferred
};

enum class OverrideFit {
    None,       // the kept block has no extension override
    Rewritten,  // its count now says 1
    Dropped,    // it held no count to correct
};

struct FittedEdid {
    std::vector<std::uint8_t> bytes;  // empty when the EDID is not valid
    std::vector<LeftOutBlock> leftOut;
    OverrideFit extensionOverride = OverrideFit::None;
    int overrideClaimed = 0;  // the extension blocks the override counted before
    std::string problem;      // why the EDID is not valid
};

// `edid` must be a whole valid EDID: a multiple of 128 bytes with the header, byte 126 (or
// the extension override) counting the blocks behind the base block, and every block
// summing to 0.
FittedEdid FitEdid(std::span<const std::uint8_t> edid);

// "block 2 (DisplayID Extension Block)"
std::string BlockName(const LeftOutBlock& block);

// What the fitting left out and changed, for the person who asked for it: each block left
// out, with indented lines for the modes only it held and the timing it called preferred;
// the extension override; and for 128 bytes, that the device takes them as a bare base block.
std::vector<std::string> FitLines(const FittedEdid& fit);

}  // namespace mc::edid
