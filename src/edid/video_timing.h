#pragma once
// The modes an EDID names: an 18-byte detailed timing, a CTA-861 video code (VIC) and an
// HDMI VIC of the HDMI vendor block.

#include <cstdint>
#include <optional>
#include <span>

#include "edid/edid_info.h"

namespace mc::edid {

inline constexpr std::size_t kDescriptorSize = 18;

// A detailed timing descriptor: nothing for a display descriptor (pixel clock 0) or a timing
// without active pixels.
std::optional<VideoMode> DetailedTiming(std::span<const std::uint8_t> descriptor);

std::optional<VideoMode> VicMode(int vic);
std::optional<VideoMode> HdmiVicMode(int hdmiVic);

}  // namespace mc::edid
