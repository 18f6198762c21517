#pragma once
// A video timing extension block: detailed timings and standard timings beyond the base
// block's room. Its three-byte coordinated timing codes are left unread.

#include <cstdint>
#include <span>

#include "edid/mode_reading.h"

namespace mc::edid {

inline constexpr std::uint8_t kTimingExtensionTag = 0x10;

// Adds the modes the 128-byte `block` names to `reading`.
void ReadTimingExtension(std::span<const std::uint8_t> block, ModeReading& reading);

}  // namespace mc::edid
