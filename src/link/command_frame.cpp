/*
 * Builds and checks the 13-byte frames: BuildFrame fills in the bytes and closes them with
 * FrameChecksum, and ChecksumValid recomputes that value over a given frame and compares it with
 * byte 12.
 */
#include "link/command_frame.h"

#include <algorithm>

namespace mc {

std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    // Byte 12 is left out, so the same sum serves for building and for checking. With key 01 01
    // and an empty body, A5 + 5B wraps to 0, the sum is 2 and the result FE.
    for (std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), kFrameChecksum)))
        sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(-sum);
}

CommandFrame BuildFrame(CommandKey key, const FrameBody& body) {
    CommandFrame f{kStartByte1, kStartByte2, key.group, key.command, body.p1, body.p2, body.p3, body.p4,
                   body.p5, body.p6, body.p7, body.p8, 0};
    f[kFrameChecksum] = FrameChecksum(f);
    return f;
}

FrameBody BodyOf(const CommandFrame& frame) {
    const std::size_t b = kFrameBody;
    return {frame[b], frame[b + 1], frame[b + 2], frame[b + 3], frame[b + 4], frame[b + 5], frame[b + 6], frame[b + 7]};
}

bool HasFrameStart(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[kFrameStart1] == kStartByte1 && bytes[kFrameStart2] == kStartByte2;
}

bool ChecksumValid(const CommandFrame& frame) { return FrameChecksum(frame) == frame[kFrameChecksum]; }

bool IsStandbyReport(const CommandFrame& frame) {
    return KeyOf(frame) == command::kStandbyReport;
}

bool FrameFromBytes(std::span<const std::uint8_t> bytes, CommandFrame& frame) {
    if (bytes.size() < kFrameSize) return false;
    std::copy_n(bytes.begin(), kFrameSize, frame.begin());
    return true;
}

}  // namespace mc
