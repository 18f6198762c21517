#include "link/command_frame.h"

#include <algorithm>

namespace mc {

std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), kFrameChecksum)))
        sum = static_cast<std::uint8_t>(sum + b);
    return static_cast<std::uint8_t>(-sum);
}

CommandFrame BuildFrame(std::uint8_t group, std::uint8_t command, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                        std::uint8_t p4, std::uint8_t p5, std::uint8_t p6, std::uint8_t p7, std::uint8_t p8) {
    CommandFrame f{kStartByte1, kStartByte2, group, command, p1, p2, p3, p4, p5, p6, p7, p8, 0};
    f[kFrameChecksum] = FrameChecksum(f);
    return f;
}

CommandFrame BuildFrame(CommandKey key, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3, std::uint8_t p4,
                        std::uint8_t p5) {
    return BuildFrame(key.group, key.command, p1, p2, p3, p4, p5);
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
