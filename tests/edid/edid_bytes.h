#pragma once
// EDIDs put together byte by byte for the reader's and the fitting's tests: extension blocks
// of given data blocks, joined behind a base block, each block summed to 0.

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <span>
#include <vector>

namespace mc::test {

using Bytes = std::vector<std::uint8_t>;

// Block `n` of `e` summed to 0 again after a change.
inline void Seal(Bytes& e, std::size_t n) {
    const auto from = e.begin() + static_cast<std::ptrdiff_t>(n * 128);
    e[n * 128 + 127] = static_cast<std::uint8_t>(-std::accumulate(from, from + 127, 0u));
}

// A CTA-861 block: `dataBlocks` from byte 4, then the detailed timings `dtds`; byte 3 counts
// `nativeCount` native detailed timings.
inline Bytes CtaBlock(const Bytes& dataBlocks, std::uint8_t nativeCount = 0, const Bytes& dtds = {}) {
    Bytes b(128, 0);
    b[0] = 0x02, b[1] = 0x03, b[2] = static_cast<std::uint8_t>(4 + dataBlocks.size()), b[3] = nativeCount;
    std::copy(dataBlocks.begin(), dataBlocks.end(), b.begin() + 4);
    std::copy(dtds.begin(), dtds.end(), b.begin() + 4 + static_cast<std::ptrdiff_t>(dataBlocks.size()));
    return b;
}

// A DisplayID block of `version` (0x12, 0x20) holding `dataBlocks`.
inline Bytes DisplayIdBlock(std::uint8_t version, const Bytes& dataBlocks) {
    Bytes b(128, 0);
    b[0] = 0x70, b[1] = version, b[2] = static_cast<std::uint8_t>(dataBlocks.size());
    std::copy(dataBlocks.begin(), dataBlocks.end(), b.begin() + 5);
    return b;
}

// The first 128 bytes of `base`, then `blocks`, byte 126 = `counted`, every block sealed.
inline Bytes WithBlocks(const Bytes& base, const std::vector<Bytes>& blocks, std::size_t counted) {
    Bytes e(base.begin(), base.begin() + 128);
    for (const Bytes& b : blocks) e.insert(e.end(), b.begin(), b.end());
    e[126] = static_cast<std::uint8_t>(counted);
    for (std::size_t n = 0; n < e.size() / 128; ++n) Seal(e, n);
    return e;
}

// DisplayID timings: 20 bytes, each field one less than its value; type I counts the clock
// in 10 kHz, type VII in 1 kHz. Bit 7 of byte 3 marks the preferred one.
inline constexpr std::uint8_t kTypeI1080p60Preferred[20] = {
    0x01, 0x3A, 0x00, 0x84, 0x7F, 0x07, 0x17, 0x01, 0x57, 0x00,
    0x2B, 0x00, 0x37, 0x04, 0x2C, 0x00, 0x03, 0x00, 0x04, 0x00};
inline constexpr std::uint8_t kTypeVII2160p120[20] = {
    0x9F, 0x20, 0x12, 0x04, 0xFF, 0x0E, 0x2F, 0x02, 0xAF, 0x00,
    0x57, 0x00, 0x6F, 0x08, 0x59, 0x00, 0x07, 0x00, 0x09, 0x00};
inline constexpr std::uint8_t kTypeVII2160p60Preferred[20] = {
    0x4F, 0x10, 0x09, 0x84, 0xFF, 0x0E, 0x2F, 0x02, 0xAF, 0x00,
    0x57, 0x00, 0x6F, 0x08, 0x59, 0x00, 0x07, 0x00, 0x09, 0x00};

// A data block of DisplayID: tag, revision, length, payload.
inline Bytes DisplayIdData(std::uint8_t tag, std::initializer_list<std::span<const std::uint8_t>> parts) {
    Bytes b{tag, 0x00, 0};
    for (auto part : parts) b.insert(b.end(), part.begin(), part.end());
    b[2] = static_cast<std::uint8_t>(b.size() - 3);
    return b;
}

// Display parameters: the image size in 0.1 mm, then the native pixels across and down, in
// the 12 bytes of version 1.x (tag 0x01) or the 29 of 2.0 (tag 0x21).
inline Bytes DisplayParameters(std::uint8_t tag, int width, int height) {
    std::uint8_t p[29] = {0xB8, 0x0B, 0xD0, 0x07, std::uint8_t(width), std::uint8_t(width >> 8),
                          std::uint8_t(height), std::uint8_t(height >> 8)};
    return DisplayIdData(tag, {std::span<const std::uint8_t>(p, tag == 0x01 ? 12 : 29)});
}

inline Bytes Cat(const Bytes& a, const Bytes& b) {
    Bytes c = a;
    c.insert(c.end(), b.begin(), b.end());
    return c;
}

}  // namespace mc::test
