#pragma once
// A CTA-861 extension block: its data blocks (video, audio, the HDMI and HDMI Forum vendor
// blocks, HDR static metadata, YCbCr 4:2:0, the extension override) and its detailed timings.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "edid/edid_info.h"
#include "edid/mode_reading.h"

namespace mc::edid {

inline constexpr std::uint8_t kCtaTag = 0x02;

// Adds what the 128-byte `block` says to `info`, and the modes it names to `reading`.
void ReadCtaBlock(std::span<const std::uint8_t> block, EdidInfo& info, ModeReading& reading);

// Where one data block lies: the offset of its header byte and the length of what follows it.
struct DataBlockPlace {
    std::size_t at = 0;
    std::size_t length = 0;
};

// The data blocks between byte 4 and where byte 2 says the detailed timings begin.
std::vector<DataBlockPlace> CtaDataBlocks(std::span<const std::uint8_t> block);

// The HDMI Forum extension override: an extended data block whose one byte after its tag
// counts the EDID's extension blocks, for sources to read in place of byte 126.
std::optional<DataBlockPlace> FindExtensionOverride(std::span<const std::uint8_t> block);

}  // namespace mc::edid
