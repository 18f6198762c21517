/*
 * Turns the bytes of an EDID into an EdidInfo and an EdidInfo into text. ReadEdidInfo passes one
 * list of modes through the base block and then each CTA-861 block, and picks the largest modes
 * from it once it is complete. The text functions work from the finished EdidInfo alone and never
 * go back to the bytes. Checksums and the header are not looked at here, so a caller that needs
 * them to hold tests them beforehand.
 */
#include "edid/edid_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edid/cta_block.h"
#include "edid/edid_blocks.h"
#include "edid/listed_text.h"
#include "edid/video_timing.h"

namespace mc::edid {

namespace {

constexpr std::size_t kManufacturerOffset = 8;
constexpr std::size_t kVersionOffset = 18, kRevisionOffset = 19;
constexpr std::size_t kFeatureOffset = 24;
constexpr std::uint8_t kPreferredTimingBit = 0x02;
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorCount = 4;
constexpr std::uint8_t kMonitorNameTag = 0xFC;
constexpr std::size_t kNameOffset = 5;
constexpr int kUhdWidth = 3840;
// Set below 60 so that 59.94 Hz counts as 4K at 60 Hz too.
constexpr double kUhdRefreshHz = 59;

// Three letters of five bits each, 1 = 'A'; any other value means the id is not a name.
std::string Manufacturer(std::span<const std::uint8_t> edid) {
    // The two bytes are read high byte first: 0x04 0x43 give 0x0443, whose five-bit groups 1, 2, 3
    // spell "ABC". The top bit is not used.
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
        // One character outside printable ASCII discards the whole name, not just that character.
        // The product name then stays empty, and a later name descriptor can still fill it.
        if (d[i] < 0x20 || d[i] > 0x7E) return {};
        name += static_cast<char>(d[i]);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// From EDID 1.4 on the first detailed timing is always the preferred one; before, only when
// the feature byte says so.
bool FirstTimingPreferred(std::span<const std::uint8_t> edid) {
    // The version is compared before the revision, so 2.0 counts as later than 1.4 although its
    // revision is smaller.
    const bool from14 = edid[kVersionOffset] > 1 || (edid[kVersionOffset] == 1 && edid[kRevisionOffset] >= 4);
    return from14 || (edid[kFeatureOffset] & kPreferredTimingBit) != 0;
}

// Needs at least 128 bytes, which ReadEdidInfo makes sure of. The modes are appended in descriptor
// order, and ReadLargest keeps that order between equal refresh rates.
void ReadBaseBlock(std::span<const std::uint8_t> edid, EdidInfo& info, std::vector<VideoMode>& modes) {
    info.manufacturer = Manufacturer(edid);
    info.version = std::to_string(edid[kVersionOffset]) + "." + std::to_string(edid[kRevisionOffset]);
    for (std::size_t n = 0; n < kDescriptorCount; ++n) {
        const auto d = edid.subspan(kFirstDescriptor + n * kDescriptorSize, kDescriptorSize);
        if (IsDisplayDescriptor(d)) {
            // The first descriptor that yields a non-empty name wins; later name descriptors are
            // passed over.
            if (d[3] == kMonitorNameTag && info.productName.empty()) info.productName = MonitorName(d);
            continue;
        }
        const std::optional<VideoMode> mode = DetailedTiming(d);
        if (!mode) continue;
        modes.push_back(*mode);
        // Only the first of the four positions can be the preferred timing. If it holds a display
        // descriptor or gives no mode, preferredMode stays empty and no later timing takes its
        // place.
        if (n == 0 && FirstTimingPreferred(edid)) info.preferredMode = mode;
    }
}

bool Faster(const VideoMode& a, const VideoMode& b) { return a.refreshHz > b.refreshHz; }

// The modes of the largest resolution, each refresh once, fastest first.
void ReadLargest(const std::vector<VideoMode>& modes, EdidInfo& info) {
    auto area = [](const VideoMode& m) { return std::int64_t(m.width) * m.height; };
    std::int64_t largest = 0;
    // The largest area must be known before any mode is kept, hence two passes over the list.
    for (const VideoMode& m : modes) largest = std::max(largest, area(m));
    for (const VideoMode& m : modes) {
        // Tested on every mode, not just the largest: with 4096x2160 at 30 Hz and 3840x2160 at 60
        // Hz, largestModes holds the first and uhdAt60 is still set by the second.
        if (m.width >= kUhdWidth && m.refreshHz >= kUhdRefreshHz) info.uhdAt60 = true;
        // The base block and a CTA-861 block may name the same mode with slightly different rates,
        // so 60 and 60.004 Hz count as one while 59.94 and 60 Hz stay apart. Height need not be
        // compared, because the modes kept all have the same area and equal widths then mean equal
        // heights.
        const bool seen = std::any_of(info.largestModes.begin(), info.largestModes.end(), [&](const VideoMode& k) {
            return k.width == m.width && k.interlaced == m.interlaced && std::abs(k.refreshHz - m.refreshHz) < 0.01;
        });
        if (area(m) == largest && !seen) info.largestModes.push_back(m);
    }
    // A stable sort leaves modes of equal refresh, such as a progressive and an interlaced one, in
    // the order they were found.
    std::stable_sort(info.largestModes.begin(), info.largestModes.end(), Faster);
}

std::string RefreshText(double hz) {
    char text[32];
    // Two decimals are always printed, so the trimming below stops at the point and cannot eat
    // into whole numbers: 100 becomes "100.00", then "100.", then "100", while 59.9401 becomes
    // "59.94".
    std::snprintf(text, sizeof text, "%.2f", std::round(hz * 100) / 100);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// "3840x2160 @ 60, 50, 30 Hz": the refresh rates of each resolution together.
std::string ModesText(const std::vector<VideoMode>& modes) {
    if (modes.empty()) return "none";
    std::string text;
    // Marks modes already written with an earlier one of the same resolution. 1920x1080 at 60,
    // 1280x720 at 60 and 1920x1080 at 50 come out as "1920x1080 @ 60, 50 Hz; 1280x720 @ 60 Hz":
    // resolutions in order of first appearance, rates in list order.
    std::vector<bool> told(modes.size(), false);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (told[i]) continue;
        const VideoMode& m = modes[i];
        std::vector<std::string> rates;
        for (std::size_t k = i; k < modes.size(); ++k)
            if (!told[k] && modes[k].width == m.width && modes[k].height == m.height && modes[k].interlaced == m.interlaced) {
                rates.push_back(RefreshText(modes[k].refreshHz));
                told[k] = true;
            }
        text += (text.empty() ? "" : "; ") + std::to_string(m.width) + "x" + std::to_string(m.height) +
                (m.interlaced ? "i" : "") + " @ " + Listed(rates) + " Hz";
    }
    return text;
}

}  // namespace

EdidInfo ReadEdidInfo(std::span<const std::uint8_t> edid) {
    EdidInfo info;
    if (edid.size() < kBlockSize) return info;
    std::vector<VideoMode> modes;
    ReadBaseBlock(edid, info, modes);
    // A panel's preferred timing is its native one; a CTA-861 block may name one otherwise.
    info.nativeMode = info.preferredMode;
    for (const std::span<const std::uint8_t> block : ExtensionBlocks(edid)) {
        info.extensionTypes.push_back(ExtensionTypeName(block[0]));
        // Other kinds of extension add their name to the list and nothing more.
        if (block[0] == kCtaTag) ReadCtaBlock(block, info, modes);
    }
    // Has to come after the loop, since CTA-861 blocks add to the modes and may hold the largest
    // one.
    ReadLargest(modes, info);
    return info;
}

std::string ModeText(const VideoMode& m) {
    return std::to_string(m.width) + "x" + std::to_string(m.height) + (m.interlaced ? "i" : "") + " @ " +
           RefreshText(m.refreshHz) + " Hz";
}

// Works field by field, so an EDID with only a product name gives just the "Product" part.
std::string DescribeEdid(const EdidInfo& info) {
    std::vector<std::string> parts;
    if (!info.manufacturer.empty()) parts.push_back("Manufacturer " + info.manufacturer);
    if (!info.productName.empty()) parts.push_back("Product " + info.productName);
    if (info.preferredMode) parts.push_back("Preferred mode " + ModeText(*info.preferredMode));
    return Listed(parts, "");
}

// Each label is present whatever the EDID holds, so two files can be compared line by line; a
// missing manufacturer or product leaves its label with nothing behind it.
std::vector<std::string> SummaryLines(const EdidInfo& info) {
    auto mode = [](const std::optional<VideoMode>& m) { return m ? ModeText(*m) : std::string("none"); };
    std::vector<std::string> lines{
        "Manufacturer: " + info.manufacturer,
        "Product: " + info.productName,
        "EDID version: " + info.version,
        "Extension blocks: " + Listed(info.extensionTypes),
        "Preferred mode: " + mode(info.preferredMode),
        "Native mode: " + mode(info.nativeMode),
        "Largest modes: " + ModesText(info.largestModes) + (info.uhdAt60 ? " (4K at 60 Hz)" : " (no 4K at 60 Hz)"),
        "Maximum TMDS rate: " + (info.maxTmdsMHz ? std::to_string(info.maxTmdsMHz) + " MHz" : std::string("not given")),
        std::string("HDMI: ") + (info.hdmi2 ? "2.x (HDMI Forum block)" : info.hdmi ? "1.x" : "no HDMI block"),
        "YCbCr 4:2:0: " + ModesText(info.ycbcr420Modes),
        "HDR static metadata: " + Listed(info.hdrTransfers),
        "Audio: " + (info.audio.empty() ? std::string("none")
                                        : JoinedAs(info.audio, [](const AudioFormat& a) {
                                              return a.name + " " + std::to_string(a.channels) + " ch";
                                          })),
        "CEC physical address: " + (info.cecAddress.empty() ? std::string("none") : info.cecAddress),
    };
    return lines;
}

}  // namespace mc::edid
