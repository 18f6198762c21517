#include "edid/timing_extension.h"

#include "edid/base_timings.h"
#include "edid/video_timing.h"

namespace mc::edid {

namespace {

constexpr std::size_t kFirstTiming = 5;
constexpr std::size_t kCoordinatedSize = 3, kStandardSize = 2;
constexpr std::size_t kBlockEnd = 127;  // the checksum

}  // namespace

// Bytes 2, 3 and 4 count the detailed timings, the coordinated timing codes and the
// standard timings that follow one another from byte 5.
void ReadTimingExtension(std::span<const std::uint8_t> block, ModeReading& r) {
    std::size_t at = kFirstTiming;
    for (std::size_t n = 0; n < block[2] && at + kDescriptorSize <= kBlockEnd; ++n, at += kDescriptorSize)
        if (const auto mode = DetailedTiming(block.subspan(at, kDescriptorSize))) r.modes.push_back(*mode);
    at += kCoordinatedSize * block[3];
    for (std::size_t n = 0; n < block[4] && at + kStandardSize <= kBlockEnd; ++n, at += kStandardSize)
        if (const auto mode = StandardTiming(block[at], block[at + 1], false)) r.modes.push_back(*mode);
}

}  // namespace mc::edid
