#pragma once
// The timings the base block names by reference rather than in full: the established
// timings (one bit each, bytes 35..37, and the established timings III descriptor) and the
// standard timings (two bytes each, bytes 38..53 and the standard timing descriptor). Each
// stands for a timing of a known table, whose exact refresh is the one reported.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "edid/edid_info.h"

namespace mc::edid {

// The established timings I and II: the three bytes 35..37 of the base block.
std::vector<VideoMode> EstablishedTimings(std::span<const std::uint8_t> bits);

// The established timings III: the six bit bytes 6..11 of their descriptor.
std::vector<VideoMode> EstablishedTimingsIII(std::span<const std::uint8_t> bits);

// A standard timing's two bytes: nothing for an unused slot (01 01, or a first byte of 0).
// Before EDID 1.3 the aspect-ratio code 0 meant 1:1; from 1.3 on it means 16:10.
std::optional<VideoMode> StandardTiming(std::uint8_t first, std::uint8_t second, bool aspect1to1);

}  // namespace mc::edid
