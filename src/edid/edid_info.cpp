#include "edid/edid_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "edid/base_timings.h"
#include "edid/cta_block.h"
#include "edid/displayid_block.h"
#include "edid/edid_blocks.h"
#include "edid/listed_text.h"
#include "edid/timing_extension.h"
#include "edid/video_timing.h"

namespace mc::edid {

namespace {

constexpr std::size_t kManufacturerOffset = 8;
constexpr std::size_t kVersionOffset = 18, kRevisionOffset = 19;
constexpr std::size_t kFeatureOffset = 24;
constexpr std::uint8_t kFirstTimingBit = 0x02;  // preferred before EDID 1.4, native from 1.4 on
constexpr std::size_t kEstablishedOffset = 35, kEstablishedBytes = 3;
constexpr std::size_t kStandardOffset = 38, kStandardCount = 8;
constexpr std::size_t kFirstDescriptor = 54;
constexpr std::size_t kDescriptorCount = 4;
enum DescriptorTag : std::uint8_t { kEstablishedIIITag = 0xF7, kStandardTimingsTag = 0xFA, kMonitorNameTag = 0xFC };
constexpr std::size_t kDescriptorText = 5;  // where a descriptor's bytes begin
constexpr std::size_t kDescriptorStandardBytes = 12;  // six standard timings from byte 5
constexpr std::size_t kEstablishedIIIOffset = 6, kEstablishedIIIBytes = 6;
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

// Up to 13 characters, ended by a line feed and padded with blanks; some displays end it
// with a NUL or other bytes that are not text, so the name is the text before the first.
std::string MonitorName(std::span<const std::uint8_t> d) {
    std::string name;
    for (std::size_t i = kDescriptorText; i < kDescriptorSize && d[i] >= 0x20 && d[i] <= 0x7E; ++i)
        name += static_cast<char>(d[i]);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

bool From14(std::span<const std::uint8_t> edid) {
    return edid[kVersionOffset] > 1 || (edid[kVersionOffset] == 1 && edid[kRevisionOffset] >= 4);
}

// From EDID 1.4 on the first detailed timing is always the preferred one, and byte 24 says
// whether it is the panel's native format too; before, byte 24 says whether it is preferred,
// and a preferred timing is the native one. A display with a CTA-861 block prefers its first
// detailed timing whatever byte 24 says.
bool FirstTimingPreferred(std::span<const std::uint8_t> edid, const ModeReading& r) {
    return From14(edid) || (edid[kFeatureOffset] & kFirstTimingBit) != 0 || r.ctaSeen;
}
bool FirstTimingNative(std::span<const std::uint8_t> edid) { return (edid[kFeatureOffset] & kFirstTimingBit) != 0; }

void ReadStandardTimings(std::span<const std::uint8_t> pairs, bool aspect1to1, ModeReading& r) {
    for (std::size_t i = 0; i + 2 <= pairs.size(); i += 2)
        if (auto mode = StandardTiming(pairs[i], pairs[i + 1], aspect1to1)) r.modes.push_back(*mode);
}

void ReadDisplayDescriptor(std::span<const std::uint8_t> d, bool aspect1to1, EdidInfo& info, ModeReading& r) {
    switch (d[3]) {
        case kMonitorNameTag:
            if (info.productName.empty()) info.productName = MonitorName(d);
            return;
        case kStandardTimingsTag:
            return ReadStandardTimings(d.subspan(kDescriptorText, kDescriptorStandardBytes), aspect1to1, r);
        case kEstablishedIIITag: {
            const auto modes = EstablishedTimingsIII(d.subspan(kEstablishedIIIOffset, kEstablishedIIIBytes));
            r.modes.insert(r.modes.end(), modes.begin(), modes.end());
            return;
        }
        default: return;
    }
}

void ReadBaseBlock(std::span<const std::uint8_t> edid, EdidInfo& info, ModeReading& r) {
    info.manufacturer = Manufacturer(edid);
    info.version = std::to_string(edid[kVersionOffset]) + "." + std::to_string(edid[kRevisionOffset]);
    const bool aspect1to1 = edid[kVersionOffset] == 1 && edid[kRevisionOffset] < 3;
    for (std::size_t n = 0; n < kDescriptorCount; ++n) {
        const auto d = edid.subspan(kFirstDescriptor + n * kDescriptorSize, kDescriptorSize);
        if (IsDisplayDescriptor(d)) {
            ReadDisplayDescriptor(d, aspect1to1, info, r);
            continue;
        }
        const std::optional<VideoMode> mode = DetailedTiming(d);
        if (!mode) continue;
        r.modes.push_back(*mode);
        r.detailed.push_back(*mode);
        if (n == 0) r.firstDetailed = mode;
        if (n == 0 && FirstTimingNative(edid)) r.baseNative = mode;
    }
    const auto established = EstablishedTimings(edid.subspan(kEstablishedOffset, kEstablishedBytes));
    r.modes.insert(r.modes.end(), established.begin(), established.end());
    ReadStandardTimings(edid.subspan(kStandardOffset, 2 * kStandardCount), aspect1to1, r);
}

void ReadExtension(std::span<const std::uint8_t> block, EdidInfo& info, ModeReading& r) {
    if (block[0] == kCtaTag) ReadCtaBlock(block, info, r);
    if (block[0] == kDisplayIdTag) ReadDisplayIdBlock(block, r);
    if (block[0] == kTimingExtensionTag) ReadTimingExtension(block, r);
}

// The mode of `size` the EDID says most about: the preferred one, else the fastest; the
// size alone when no timing has it.
VideoMode ModeOfSize(PixelSize size, const EdidInfo& info, const ModeReading& r) {
    auto ofSize = [&](const std::optional<VideoMode>& m) {
        return m && m->width == size.width && m->height == size.height && !m->interlaced;
    };
    if (ofSize(info.preferredMode)) return *info.preferredMode;
    if (ofSize(r.displayIdPreferred)) return *r.displayIdPreferred;
    VideoMode best{size.width, size.height, 0, false};
    for (const VideoMode& m : r.modes)
        if (ofSize(m) && m.refreshHz > best.refreshHz) best = m;
    return best;
}

// The statement closest to the panel wins: a DisplayID block's native pixels, then the base
// block's first detailed timing when byte 24 calls it native, then the first detailed
// timings a CTA-861 block counts native (from the base block's first on), then a video code
// the CTA-861 block marks native.
std::optional<VideoMode> NativeMode(const EdidInfo& info, const ModeReading& r) {
    if (r.displayIdNative) return ModeOfSize(*r.displayIdNative, info, r);
    if (r.baseNative) return r.baseNative;
    if (r.ctaNativeCount > 0 && !r.detailed.empty()) return r.detailed.front();
    return r.nativeVideoCode;
}

bool Faster(const VideoMode& a, const VideoMode& b) { return a.refreshHz > b.refreshHz; }

std::vector<VideoMode> EachOnce(const std::vector<VideoMode>& modes) {
    std::vector<VideoMode> once;
    for (const VideoMode& m : modes)
        if (std::none_of(once.begin(), once.end(), [&](const VideoMode& k) { return SameMode(k, m); }))
            once.push_back(m);
    return once;
}

// The modes of the largest resolution, each refresh once, fastest first.
void ReadLargest(EdidInfo& info) {
    auto area = [](const VideoMode& m) { return std::int64_t(m.width) * m.height; };
    std::int64_t largest = 0;
    for (const VideoMode& m : info.modes) largest = std::max(largest, area(m));
    for (const VideoMode& m : info.modes) {
        if (m.width >= kUhdWidth && m.refreshHz >= kUhdRefreshHz) info.uhdAt60 = true;
        if (area(m) == largest) info.largestModes.push_back(m);
    }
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

}  // namespace

EdidInfo ReadEdidInfo(std::span<const std::uint8_t> edid) {
    EdidInfo info;
    if (edid.size() < kBlockSize) return info;
    ModeReading reading;
    ReadBaseBlock(edid, info, reading);
    for (const std::span<const std::uint8_t> block : ExtensionBlocks(edid)) {
        info.extensionTypes.push_back(ExtensionTypeName(block[0]));
        ReadExtension(block, info, reading);
    }
    info.preferredMode = FirstTimingPreferred(edid, reading) ? reading.firstDetailed : std::nullopt;
    if (!info.preferredMode) info.preferredMode = reading.displayIdPreferred;
    info.nativeMode = NativeMode(info, reading);
    info.modes = EachOnce(reading.modes);
    ReadLargest(info);
    return info;
}

ExtensionModes ReadExtensionModes(std::span<const std::uint8_t> block) {
    EdidInfo scratch;
    ModeReading reading;
    if (block.size() == kBlockSize) ReadExtension(block, scratch, reading);
    return {EachOnce(reading.modes), reading.displayIdPreferred};
}

bool SameMode(const VideoMode& a, const VideoMode& b) {
    return a.width == b.width && a.height == b.height && a.interlaced == b.interlaced &&
           std::abs(a.refreshHz - b.refreshHz) < 0.01;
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

std::string ModeText(const VideoMode& m) {
    const std::string size = std::to_string(m.width) + "x" + std::to_string(m.height) + (m.interlaced ? "i" : "");
    return m.refreshHz > 0 ? size + " @ " + RefreshText(m.refreshHz) + " Hz" : size;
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
