/*
 * Builds the firmware file from controller images and undoes its scrambling. MergedImage lays the
 * sections out first and scrambles last, because the key depends on the finished length, markers
 * included.
 */
#include "firmware/merged_image.h"

#include <algorithm>

namespace mc::firmware {

void UnscrambleImage(std::span<std::uint8_t> bytes, std::uint64_t length) {
    // A length of 300 is 0x12C, so the key is 0x2C ^ 0x6D = 0x41.
    const std::uint8_t key = ScrambleKey(length);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes.size()));
    for (std::size_t i = 0; i < n; ++i) bytes[i] ^= key;
}

const SectionMarker* FindSectionMarker(std::uint8_t first, std::uint8_t second) {
    for (const SectionMarker& m : kSectionMarkers)
        if (m.first == first && m.second == second) return &m;
    return nullptr;
}

const SectionMarker& MarkerOfPart(int part) {
    // Parts count from 1; at() throws for anything outside 1 to 4, including 0, which wraps to a
    // huge index.
    return kSectionMarkers.at(static_cast<std::size_t>(part - 1));
}

std::vector<std::uint8_t> PlainLayout(const ControllerImages& images) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (images[i].empty()) continue;
        out.push_back(kSectionMarkers[i].first);
        out.push_back(kSectionMarkers[i].second);
        out.insert(out.end(), images[i].begin(), images[i].end());
    }
    return out;
}

std::vector<std::uint8_t> MergedImage(const ControllerImages& images) {
    std::vector<std::uint8_t> out = PlainLayout(images);
    UnscrambleImage(out, out.size());
    return out;
}

}  // namespace mc::firmware
