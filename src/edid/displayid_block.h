#pragma once
// A DisplayID extension block, of version 1.x or 2.0: its detailed timings (type I of 1.x,
// type VII of 2.0), the one it marks preferred, and the panel's pixels from its display
// parameters. Other timing kinds are left unread.

#include <cstdint>
#include <span>

#include "edid/mode_reading.h"

namespace mc::edid {

inline constexpr std::uint8_t kDisplayIdTag = 0x70;

// Adds what the 128-byte `block` says to `reading`.
void ReadDisplayIdBlock(std::span<const std::uint8_t> block, ModeReading& reading);

}  // namespace mc::edid
