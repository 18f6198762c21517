#include "edid/displayid_block.h"

#include <algorithm>

namespace mc::edid {

namespace {

enum DataBlockTag : std::uint8_t {
    kDisplayParameters1 = 0x01,
    kTypeITimings = 0x03,
    kDisplayParameters2 = 0x21,
    kTypeVIITimings = 0x22,
};
constexpr std::size_t kTimingSize = 20;
constexpr std::size_t kDisplayParameters1Length = 12, kDisplayParameters2Length = 29;
constexpr std::size_t kSectionStart = 5;  // after the tag, version, length, product type and extension count
constexpr std::size_t kBlockEnd = 127;    // the EDID block's checksum

unsigned Word(std::span<const std::uint8_t> p, std::size_t at) { return p[at] | unsigned(p[at + 1]) << 8; }

// Every field is stored one less than its value; type I counts the clock in 10 kHz steps,
// type VII in 1 kHz steps.
VideoMode Timing(std::span<const std::uint8_t> t, double clockStepHz) {
    const double clockHz = ((t[0] | unsigned(t[1]) << 8 | unsigned(t[2]) << 16) + 1.0) * clockStepHz;
    const bool interlaced = (t[3] & 0x10) != 0;
    const int hActive = int(Word(t, 4)) + 1, hBlank = int(Word(t, 6)) + 1;
    const int vActive = int(Word(t, 12)) + 1, vBlank = int(Word(t, 14)) + 1;
    const double lines = double(vActive + vBlank) + (interlaced ? 0.5 : 0.0);
    return VideoMode{hActive, interlaced ? 2 * vActive : vActive, clockHz / (double(hActive + hBlank) * lines),
                     interlaced};
}

void ReadTimings(std::span<const std::uint8_t> p, double clockStepHz, ModeReading& r) {
    for (std::size_t at = 0; at + kTimingSize <= p.size(); at += kTimingSize) {
        const auto t = p.subspan(at, kTimingSize);
        const VideoMode mode = Timing(t, clockStepHz);
        r.modes.push_back(mode);
        if ((t[3] & 0x80) && !r.displayIdPreferred) r.displayIdPreferred = mode;
    }
}

// Image size in bytes 0..3, then the native pixels across and down. A block of another
// length than its version gives is not read: its fields could mean anything.
void ReadDisplayParameters(std::span<const std::uint8_t> p, std::size_t length, ModeReading& r) {
    if (p.size() != length || r.displayIdNative) return;
    const PixelSize size{int(Word(p, 4)), int(Word(p, 6))};
    if (size.width > 0 && size.height > 0) r.displayIdNative = size;
}

}  // namespace

// Byte 2 counts the bytes of the data blocks; each has a tag, a revision and a length.
void ReadDisplayIdBlock(std::span<const std::uint8_t> block, ModeReading& r) {
    const std::size_t end = std::min<std::size_t>(kSectionStart + block[2], kBlockEnd);
    for (std::size_t at = kSectionStart; at + 3 <= end;) {
        const std::size_t length = block[at + 2];
        if (at + 3 + length > end) break;
        const auto payload = block.subspan(at + 3, length);
        switch (block[at]) {
            case kTypeITimings: ReadTimings(payload, 10'000, r); break;
            case kTypeVIITimings: ReadTimings(payload, 1'000, r); break;
            case kDisplayParameters1: ReadDisplayParameters(payload, kDisplayParameters1Length, r); break;
            case kDisplayParameters2: ReadDisplayParameters(payload, kDisplayParameters2Length, r); break;
            default: break;
        }
        at += 3 + length;
    }
}

}  // namespace mc::edid
