#pragma once
// A CTA-861 extension block: its data blocks (video, audio, the HDMI and HDMI Forum vendor
// blocks, HDR static metadata, YCbCr 4:2:0) and its detailed timings.

#include <cstdint>
#include <span>
#include <vector>

#include "edid/edid_info.h"

namespace mc::edid {

inline constexpr std::uint8_t kCtaTag = 0x02;

// Adds what the 128-byte `block` says to `info`, and every mode it names to `modes`.
void ReadCtaBlock(std::span<const std::uint8_t> block, EdidInfo& info, std::vector<VideoMode>& modes);

}  // namespace mc::edid
