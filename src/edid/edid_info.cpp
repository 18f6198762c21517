#include "edid/edid_info.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace mc::edid {

namespace {

constexpr std::size_t kBaseBlockSize = 128;
constexpr std::size_t kManufacturerOffset = 8;
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorSize = 18;
constexpr std::size_t kDescriptorCount = 4;
constexpr std::uint8_t kMonitorNameTag = 0xFC;
constexpr std::size_t kNameOffset = 5;

// Three letters of five bits each, 1 = 'A'; any other value means the id is not a name.
std::string Manufacturer(std::span<const std::uint8_t> edid) {
    const unsigned word = unsigned(edid[kManufacturerOffset]) << 8 | edid[kManufacturerOffset + 1];
    std::string id;
    for (int shift : {10, 5, 0}) {
        const unsigned letter = word >> shift & 0x1F;
        if (letter < 1 || letter > 26) return {};
        id += static_cast<char>('A' + letter - 1);
    }
    return id;
}

// A display descriptor rather than a timing: its pixel clock and byte 2 are zero.
bool IsDisplayDescriptor(std::span<const std::uint8_t> d) { return d[0] == 0 && d[1] == 0 && d[2] == 0; }

// Up to 13 characters, ended by a line feed, padded with blanks.
std::string MonitorName(std::span<const std::uint8_t> d) {
    std::string name;
    for (std::size_t i = kNameOffset; i < kDescriptorSize && d[i] != 0x0A; ++i) {
        if (d[i] < 0x20 || d[i] > 0x7E) return {};
        name += static_cast<char>(d[i]);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// The first descriptor is the preferred timing when it is a timing at all.
std::optional<PreferredMode> PreferredTiming(std::span<const std::uint8_t> d) {
    const unsigned pixelClock10kHz = d[0] | unsigned(d[1]) << 8;
    if (pixelClock10kHz == 0) return std::nullopt;
    const int hActive = d[2] | (d[4] & 0xF0) << 4;
    const int hBlank = d[3] | (d[4] & 0x0F) << 8;
    const int vActive = d[5] | (d[7] & 0xF0) << 4;
    const int vBlank = d[6] | (d[7] & 0x0F) << 8;
    const double total = double(hActive + hBlank) * double(vActive + vBlank);
    if (hActive == 0 || vActive == 0 || total == 0) return std::nullopt;
    PreferredMode mode{hActive, vActive, pixelClock10kHz * 10000.0 / total, (d[17] & 0x80) != 0};
    // An interlaced timing counts the lines of one field.
    if (mode.interlaced) mode.height *= 2;
    return mode;
}

std::string RefreshText(double hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(hz * 100) / 100);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

EdidInfo ReadEdidInfo(std::span<const std::uint8_t> edid) {
    EdidInfo info;
    if (edid.size() < kBaseBlockSize) return info;
    info.manufacturer = Manufacturer(edid);
    for (std::size_t n = 0; n < kDescriptorCount; ++n) {
        const auto d = edid.subspan(kFirstDescriptor + n * kDescriptorSize, kDescriptorSize);
        if (n == 0 && !IsDisplayDescriptor(d)) info.preferredMode = PreferredTiming(d);
        if (IsDisplayDescriptor(d) && d[3] == kMonitorNameTag && info.productName.empty())
            info.productName = MonitorName(d);
    }
    return info;
}

std::string DescribeEdid(const EdidInfo& info) {
    std::vector<std::string> parts;
    if (!info.manufacturer.empty()) parts.push_back("Manufacturer " + info.manufacturer);
    if (!info.productName.empty()) parts.push_back("Product " + info.productName);
    if (const auto& m = info.preferredMode)
        parts.push_back("Preferred mode " + std::to_string(m->width) + "x" + std::to_string(m->height) +
                        (m->interlaced ? "i" : "") + " @ " + RefreshText(m->refreshHz) + " Hz");
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace mc::edid
