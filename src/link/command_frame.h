#pragma once
// The 13-byte frame that carries every command to the switcher and every reply back:
// A5 5B, group, command, eight parameter bytes, and a checksum that makes all 13 bytes
// sum to 0 modulo 256.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/command_set.h"

namespace mc {

inline constexpr std::size_t kFrameSize = 13;
using CommandFrame = std::array<std::uint8_t, kFrameSize>;

// Byte positions outside the body.
inline constexpr std::size_t kFrameStart1 = 0;
inline constexpr std::size_t kFrameStart2 = 1;
inline constexpr std::size_t kFrameGroup = 2;
inline constexpr std::size_t kFrameCommand = 3;
inline constexpr std::size_t kFrameBody = 4;  // the first of the eight parameter bytes
inline constexpr std::size_t kFrameChecksum = 12;

inline constexpr std::uint8_t kStartByte1 = 0xA5;
inline constexpr std::uint8_t kStartByte2 = 0x5B;

// The eight parameter bytes, bytes 4..11, by the names every command uses for them. Each
// command gives them its own meaning (its table says which); a field not named is 0.
struct FrameBody {
    std::uint8_t p1 = 0;  // the port number (1-8) in port commands and replies
    std::uint8_t p2 = 0;
    std::uint8_t p3 = 0;  // the state value in replies
    std::uint8_t p4 = 0;
    std::uint8_t p5 = 0;
    std::uint8_t p6 = 0;
    std::uint8_t p7 = 0;
    std::uint8_t p8 = 0;
    friend bool operator==(const FrameBody&, const FrameBody&) = default;
};

// The value of byte 12: the 8-bit wrapping sum of bytes 0..11, negated.
// `bytes` needs at least 12 bytes; fewer are summed as they are.
std::uint8_t FrameChecksum(std::span<const std::uint8_t> bytes);

// A5 5B, the command's group and command, the body, the checksum last.
CommandFrame BuildFrame(CommandKey key, const FrameBody& body = {});

// Bytes 4..11 by name.
FrameBody BodyOf(const CommandFrame& frame);

// Bytes 2 and 3.
inline CommandKey KeyOf(const CommandFrame& frame) { return {frame[kFrameGroup], frame[kFrameCommand]}; }

// Begins A5 5B.
bool HasFrameStart(std::span<const std::uint8_t> bytes);
// All 13 bytes sum to 0 modulo 256.
bool ChecksumValid(const CommandFrame& frame);
bool IsStandbyReport(const CommandFrame& frame);

// The first 13 bytes of `bytes` as a frame; false when fewer are given.
bool FrameFromBytes(std::span<const std::uint8_t> bytes, CommandFrame& frame);

}  // namespace mc
