#include "edid/cta_block.h"

#include <algorithm>
#include <array>
#include <string>

#include "edid/video_timing.h"

namespace mc::edid {

namespace {

enum DataBlockTag : std::uint8_t { kAudio = 1, kVideo = 2, kVendor = 3, kExtended = 7 };
enum ExtendedTag : std::uint8_t {
    kHdrStatic = 6,
    kVideo420 = 14,
    kCapabilityMap420 = 15,
    kExtensionOverride = 0x78,
    kHdmiForumSink = 0x79,
};
constexpr std::uint32_t kHdmiOui = 0x000C03, kHdmiForumOui = 0xC45DD8;
constexpr int kTmdsStepMHz = 5;
constexpr std::size_t kBlockEnd = 127;  // the checksum

struct CtaReading {
    EdidInfo& info;
    ModeReading& reading;
    std::vector<int> svds;                        // the video codes in their order
    std::vector<std::span<const std::uint8_t>> maps;  // 4:2:0 capability maps, read once svds are known
};

// A short video descriptor: codes 129..192 are 1..64 marked native.
struct Svd {
    int vic;
    bool native;
};
Svd ReadSvd(std::uint8_t b) {
    // 144 gives code 16, native; a value outside the range, such as 193, stays as it is.
    if (b >= 129 && b <= 192) return {b & 0x7F, true};
    return {b, false};
}

void AddMode(CtaReading& r, std::optional<VideoMode> mode) {
    if (mode) r.reading.modes.push_back(*mode);
}

void ReadVideo(CtaReading& r, std::span<const std::uint8_t> p) {
    for (std::uint8_t b : p) {
        const Svd svd = ReadSvd(b);
        r.svds.push_back(svd.vic);
        AddMode(r, VicMode(svd.vic));
        if (svd.native && !r.reading.nativeVideoCode) r.reading.nativeVideoCode = VicMode(svd.vic);
    }
}

constexpr std::array<const char*, 15> kAudioFormats{
    "", "LPCM", "AC-3", "MPEG-1", "MP3", "MPEG-2", "AAC LC", "DTS", "ATRAC", "One Bit Audio",
    "Enhanced AC-3", "DTS-HD", "MAT (Dolby TrueHD)", "DST", "WMA Pro"};

void ReadAudio(CtaReading& r, std::span<const std::uint8_t> p) {
    for (std::size_t i = 0; i + 3 <= p.size(); i += 3) {
        // 0x0F gives format 1, LPCM, and 7 + 1 = 8 channels; format 15 takes its type from the
        // third byte.
        const int format = p[i] >> 3 & 0x0F, channels = (p[i] & 0x07) + 1;
        const std::string name = format == 0 ? "reserved"
                                 : format < static_cast<int>(kAudioFormats.size())
                                     ? kAudioFormats[static_cast<std::size_t>(format)]
                                     : "extended type " + std::to_string(p[i + 2] >> 3);
        r.info.audio.push_back({name, channels});
    }
}

// The HDMI block: the physical address, the TMDS clock, and the HDMI VICs behind the
// latency fields each flag says are there.
void ReadHdmi(CtaReading& r, std::span<const std::uint8_t> p) {
    r.info.hdmi = true;
    if (p.size() >= 5)
        r.info.cecAddress = std::to_string(p[3] >> 4) + "." + std::to_string(p[3] & 0x0F) + "." +
                            std::to_string(p[4] >> 4) + "." + std::to_string(p[4] & 0x0F);
    // 60 steps of 5 make 300 MHz; the larger value stays when several blocks give one, whatever
    // their order.
    if (p.size() >= 7) r.info.maxTmdsMHz = std::max(r.info.maxTmdsMHz, p[6] * kTmdsStepMHz);
    if (p.size() < 8 || (p[7] & 0x20) == 0) return;
    // Flags 0xA0 put at on 10: the count is in the top three bits of p[11] and the codes start at
    // p[12].
    std::size_t at = 8 + ((p[7] & 0x80) ? 2 : 0) + ((p[7] & 0x40) ? 2 : 0);
    if (at + 2 > p.size()) return;
    const std::size_t count = p[at + 1] >> 5;
    at += 2;
    for (std::size_t k = 0; k < count && at + k < p.size(); ++k) AddMode(r, HdmiVicMode(p[at + k]));
}

// The HDMI Forum blocks (vendor and sink capability) keep the character rate in byte 5.
void ReadHdmiForum(CtaReading& r, std::span<const std::uint8_t> p) {
    r.info.hdmi2 = true;
    // Offset 4 serves both callers, though p starts with the OUI in one and with the extended tag
    // in the other; 120 gives 600 MHz.
    if (p.size() >= 5) r.info.maxTmdsMHz = std::max(r.info.maxTmdsMHz, p[4] * kTmdsStepMHz);
}

constexpr std::array<const char*, 4> kTransfers{"SDR", "HDR (traditional gamma)", "HDR10 (SMPTE ST 2084)", "HLG"};

void ReadExtended(CtaReading& r, std::span<const std::uint8_t> p) {
    switch (p[0]) {
        case kHdrStatic:
            if (p.size() < 2) return;
            for (std::size_t bit = 0; bit < kTransfers.size(); ++bit)
                if (p[1] >> bit & 1) r.info.hdrTransfers.emplace_back(kTransfers[bit]);
            return;
        case kVideo420:  // modes the display takes in 4:2:0 only
            for (std::uint8_t b : p.subspan(1))
                if (auto mode = VicMode(ReadSvd(b).vic)) {
                    r.info.ycbcr420Modes.push_back(*mode);
                    r.reading.modes.push_back(*mode);
                }
            return;
        case kCapabilityMap420: r.maps.push_back(p.subspan(1)); return;
        case kHdmiForumSink: ReadHdmiForum(r, p); return;
        default: return;
    }
}

void ReadDataBlock(CtaReading& r, std::uint8_t tag, std::span<const std::uint8_t> p) {
    switch (tag) {
        case kAudio: return ReadAudio(r, p);
        case kVideo: return ReadVideo(r, p);
        case kVendor: {
            if (p.size() < 3) return;
            // Least significant byte first: 03 0C 00 gives 0x000C03.
            const std::uint32_t oui = p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
            if (oui == kHdmiOui) ReadHdmi(r, p);
            if (oui == kHdmiForumOui) ReadHdmiForum(r, p);
            return;
        }
        case kExtended:
            if (!p.empty()) ReadExtended(r, p);
            return;
        default: return;
    }
}

// A map of no bytes marks every video code; otherwise bit k marks the k-th.
void ReadCapabilityMaps(CtaReading& r) {
    // The code at k = 10 is bit 2 of byte 1; codes beyond the end of a short map stay unmarked.
    for (std::span<const std::uint8_t> map : r.maps)
        for (std::size_t k = 0; k < r.svds.size(); ++k)
            if (map.empty() || (k / 8 < map.size() && (map[k / 8] >> (k % 8) & 1)))
                if (auto mode = VicMode(r.svds[k])) r.info.ycbcr420Modes.push_back(*mode);
}

// Byte 2 says where the detailed timings begin; the data blocks lie between byte 4 and there.
std::size_t DataEnd(std::span<const std::uint8_t> block) {
    const std::size_t timings = block[2];
    return timings >= 4 && timings <= kBlockEnd ? timings : 4;
}

}  // namespace

std::vector<DataBlockPlace> CtaDataBlocks(std::span<const std::uint8_t> block) {
    std::vector<DataBlockPlace> places;
    const std::size_t end = DataEnd(block);
    for (std::size_t i = 4; i < end;) {
        const std::size_t length = block[i] & 0x1F;
        if (i + 1 + length > end) break;
        places.push_back({i, length});
        i += 1 + length;
    }
    return places;
}

std::optional<DataBlockPlace> FindExtensionOverride(std::span<const std::uint8_t> block) {
    for (const DataBlockPlace& p : CtaDataBlocks(block))
        if (block[p.at] >> 5 == kExtended && p.length >= 1 && block[p.at + 1] == kExtensionOverride) return p;
    return std::nullopt;
}

// Byte 3's low four bits count the native detailed timings of the whole EDID.
void ReadCtaBlock(std::span<const std::uint8_t> block, EdidInfo& info, ModeReading& reading) {
    CtaReading r{info, reading, {}, {}};
    if (!reading.ctaSeen) reading.ctaNativeCount = block[3] & 0x0F;
    reading.ctaSeen = true;
    for (const DataBlockPlace& p : CtaDataBlocks(block))
        ReadDataBlock(r, block[p.at] >> 5, block.subspan(p.at + 1, p.length));
    ReadCapabilityMaps(r);
    if (block[2] < 4) return;
    for (std::size_t at = block[2]; at + kDescriptorSize <= kBlockEnd; at += kDescriptorSize) {
        const std::optional<VideoMode> mode = DetailedTiming(block.subspan(at, kDescriptorSize));
        if (!mode) break;
        reading.modes.push_back(*mode);
        reading.detailed.push_back(*mode);
    }
}

}  // namespace mc::edid
