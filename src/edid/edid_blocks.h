#pragma once
// The 128-byte blocks of an EDID: the base block's header and extension count, each block's
// checksum in its last byte, and the kinds of extension blocks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mc::edid {

inline constexpr std::size_t kBlockSize = 128;
inline constexpr std::size_t kExtensionCountOffset = 126;
inline constexpr std::size_t kChecksumOffset = 127;
inline constexpr std::array<std::uint8_t, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool HasHeader(std::span<const std::uint8_t> edid);
// The checksum byte that makes `block` sum to 0 (modulo 256).
std::uint8_t ExpectedChecksum(std::span<const std::uint8_t> block);
inline bool BlockSumsToZero(std::span<const std::uint8_t> block) {
    return ExpectedChecksum(block) == block[kChecksumOffset];
}

// The extension blocks `edid` says it has: byte 126, or the count of an extension override
// that block 1, a CTA-861 block, holds (byte 126 then counts 1 for the sources that know no
// override). Nothing for fewer than 128 bytes.
std::size_t ExtensionCount(std::span<const std::uint8_t> edid);

// Blocks 1.. of `edid`: as many as it counts and the bytes hold.
std::vector<std::span<const std::uint8_t>> ExtensionBlocks(std::span<const std::uint8_t> edid);

// "CTA-861 Extension Block", "DisplayID Extension Block", ... by the block's first byte.
std::string ExtensionTypeName(std::uint8_t tag);

}  // namespace mc::edid
