#include "edid/edid_blocks.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "edid/cta_block.h"

namespace mc::edid {

bool HasHeader(std::span<const std::uint8_t> edid) {
    return edid.size() >= kHeader.size() && std::equal(kHeader.begin(), kHeader.end(), edid.begin());
}

// The stored checksum byte is left out of the sum, so its value does not matter: 127 bytes summing
// to 0x1FD give 0x03.
std::uint8_t ExpectedChecksum(std::span<const std::uint8_t> block) {
    const unsigned sum = std::accumulate(block.begin(), block.begin() + kChecksumOffset, 0u);
    return static_cast<std::uint8_t>(0u - sum);
}

std::size_t ExtensionCount(std::span<const std::uint8_t> edid) {
    if (edid.size() < kBlockSize) return 0;
    if (edid[kExtensionCountOffset] >= 1 && edid.size() >= 2 * kBlockSize && edid[kBlockSize] == kCtaTag) {
        const auto block1 = edid.subspan(kBlockSize, kBlockSize);
        const auto override = FindExtensionOverride(block1);
        if (override && override->length >= 2 && block1[override->at + 2] >= 1) return block1[override->at + 2];
    }
    return edid[kExtensionCountOffset];
}

std::vector<std::span<const std::uint8_t>> ExtensionBlocks(std::span<const std::uint8_t> edid) {
    std::vector<std::span<const std::uint8_t>> blocks;
    if (edid.size() < kBlockSize) return blocks;
    const std::size_t counted = ExtensionCount(edid), held = edid.size() / kBlockSize - 1;
    for (std::size_t n = 1; n <= std::min(counted, held); ++n) blocks.push_back(edid.subspan(n * kBlockSize, kBlockSize));
    return blocks;
}

std::string ExtensionTypeName(std::uint8_t tag) {
    switch (tag) {
        case 0x02: return "CTA-861 Extension Block";
        case 0x10: return "Video Timing Extension Block";
        case 0x40: return "Display Information Extension Block";
        case 0x50: return "Localized String Extension Block";
        case 0x60: return "DPVL Extension Block";
        case 0x70: return "DisplayID Extension Block";
        case 0xF0: return "Block Map Extension Block";
        case 0xFF: return "Manufacturer-Specific Extension Block";
        default: {
            char text[48];
            std::snprintf(text, sizeof text, "Unknown EDID Extension Block 0x%02x", tag);
            return text;
        }
    }
}

}  // namespace mc::edid
