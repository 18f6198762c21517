#include "edid/base_timings.h"

#include <algorithm>
#include <array>

namespace mc::edid {

namespace {

// A timing of the monitor timing tables, by its nominal size and rate, with the pixel clock
// and totals its exact refresh comes from.
struct KnownTiming {
    int width, height, nominalHz;
    bool reducedBlanking;
    bool standardCode;  // two standard-timing bytes can name it
    int clockKHz, hTotal, vTotal;
    bool interlaced = false;
};

constexpr KnownTiming T(int w, int h, int hz, int clockKHz, int hTotal, int vTotal) {
    return {w, h, hz, false, true, clockKHz, hTotal, vTotal};
}
// Reduced blanking: no standard-timing code but where the table gives one.
constexpr KnownTiming Rb(int w, int h, int hz, int clockKHz, int hTotal, int vTotal, bool standardCode = false) {
    return {w, h, hz, true, standardCode, clockKHz, hTotal, vTotal};
}
// Timings older than the monitor timing tables, named only by an established-timing bit.
constexpr KnownTiming Legacy(int w, int h, int hz, int clockKHz, int hTotal, int vTotal, bool interlaced = false) {
    return {w, h, hz, false, false, clockKHz, hTotal, vTotal, interlaced};
}

constexpr auto kKnownTimings = std::to_array<KnownTiming>({
    T(640, 350, 85, 31500, 832, 445), T(640, 400, 85, 31500, 832, 445), T(720, 400, 85, 35500, 936, 446),
    T(640, 480, 60, 25175, 800, 525), T(640, 480, 72, 31500, 832, 520), T(640, 480, 75, 31500, 840, 500),
    T(640, 480, 85, 36000, 832, 509), T(800, 600, 56, 36000, 1024, 625), T(800, 600, 60, 40000, 1056, 628),
    T(800, 600, 72, 50000, 1040, 666), T(800, 600, 75, 49500, 1056, 625), T(800, 600, 85, 56250, 1048, 631),
    T(848, 480, 60, 33750, 1088, 517), T(1024, 768, 60, 65000, 1344, 806), T(1024, 768, 70, 75000, 1328, 806),
    T(1024, 768, 75, 78750, 1312, 800), T(1024, 768, 85, 94500, 1376, 808), T(1152, 864, 75, 108000, 1600, 900),
    Rb(1280, 768, 60, 68250, 1440, 790), T(1280, 768, 60, 79500, 1664, 798), T(1280, 768, 75, 102250, 1696, 805),
    T(1280, 768, 85, 117500, 1712, 809), T(1280, 800, 60, 83500, 1680, 831), T(1280, 800, 75, 106500, 1696, 838),
    T(1280, 800, 85, 122500, 1712, 843), T(1280, 960, 60, 108000, 1800, 1000), T(1280, 960, 85, 148500, 1728, 1011),
    T(1280, 1024, 60, 108000, 1688, 1066), T(1280, 1024, 75, 135000, 1688, 1066),
    T(1280, 1024, 85, 157500, 1728, 1072), T(1360, 768, 60, 85500, 1792, 795), Rb(1400, 1050, 60, 101000, 1560, 1080),
    T(1400, 1050, 60, 121750, 1864, 1089), T(1400, 1050, 75, 156000, 1896, 1099),
    T(1400, 1050, 85, 179500, 1912, 1105), Rb(1440, 900, 60, 88750, 1600, 926), T(1440, 900, 60, 106500, 1904, 934),
    T(1440, 900, 75, 136750, 1936, 942), T(1440, 900, 85, 157000, 1952, 948), T(1600, 1200, 60, 162000, 2160, 1250),
    T(1600, 1200, 65, 175500, 2160, 1250), T(1600, 1200, 70, 189000, 2160, 1250),
    T(1600, 1200, 75, 202500, 2160, 1250), T(1600, 1200, 85, 229500, 2160, 1250),
    Rb(1680, 1050, 60, 119000, 1840, 1080), T(1680, 1050, 60, 146250, 2240, 1089),
    T(1680, 1050, 75, 187000, 2272, 1099), T(1680, 1050, 85, 214750, 2288, 1105),
    T(1792, 1344, 60, 204750, 2448, 1394), T(1792, 1344, 75, 261000, 2456, 1417),
    T(1856, 1392, 60, 218250, 2528, 1439), T(1856, 1392, 75, 288000, 2560, 1500),
    Rb(1920, 1200, 60, 154000, 2080, 1235), T(1920, 1200, 60, 193250, 2592, 1245),
    T(1920, 1200, 75, 245250, 2608, 1255), T(1920, 1200, 85, 281250, 2624, 1262),
    T(1920, 1440, 60, 234000, 2600, 1500), T(1920, 1440, 75, 297000, 2640, 1500),
    T(2560, 1600, 60, 348500, 3504, 1658), T(2560, 1600, 75, 443250, 3536, 1672),
    T(2560, 1600, 85, 505250, 3536, 1682), T(1366, 768, 60, 85500, 1792, 798), T(1920, 1080, 60, 148500, 2200, 1125),
    Rb(1600, 900, 60, 108000, 1800, 1000, true), Rb(2048, 1152, 60, 162000, 2250, 1200, true),
    T(1280, 720, 60, 74250, 1650, 750), Rb(1366, 768, 60, 72000, 1500, 800),
    // Frame totals: the interlaced one's field rate is twice its frame rate.
    Legacy(720, 400, 70, 28320, 900, 449), Legacy(720, 400, 88, 35500, 900, 449), Legacy(640, 480, 67, 30240, 864, 525),
    Legacy(832, 624, 75, 57284, 1152, 667), Legacy(1024, 768, 87, 44900, 1264, 817, true),
    Legacy(1152, 870, 75, 100000, 1456, 915),
});

VideoMode ModeOf(const KnownTiming& t) {
    const double frameHz = t.clockKHz * 1000.0 / (double(t.hTotal) * t.vTotal);
    return {t.width, t.height, t.interlaced ? 2 * frameHz : frameHz, t.interlaced};
}

const KnownTiming* Find(int w, int h, int hz, bool reducedBlanking) {
    const auto it = std::find_if(kKnownTimings.begin(), kKnownTimings.end(), [&](const KnownTiming& t) {
        return t.width == w && t.height == h && t.nominalHz == hz && t.reducedBlanking == reducedBlanking;
    });
    return it == kKnownTimings.end() ? nullptr : &*it;
}

// What one established-timing bit names.
struct Named {
    int width, height, hz;
    bool reducedBlanking = false;
};

// Bytes 35, 36 and 37, each from bit 7 down; byte 37's bits 6..0 belong to the manufacturer.
constexpr auto kEstablished = std::to_array<Named>({
    {720, 400, 70}, {720, 400, 88}, {640, 480, 60}, {640, 480, 67}, {640, 480, 72}, {640, 480, 75},
    {800, 600, 56}, {800, 600, 60}, {800, 600, 72}, {800, 600, 75}, {832, 624, 75}, {1024, 768, 87},
    {1024, 768, 60}, {1024, 768, 70}, {1024, 768, 75}, {1280, 1024, 75}, {1152, 870, 75},
});

// The descriptor's bytes 6..11, each from bit 7 down; byte 11's bits 3..0 are reserved.
constexpr auto kEstablishedIII = std::to_array<Named>({
    {640, 350, 85}, {640, 400, 85}, {720, 400, 85}, {640, 480, 85}, {848, 480, 60}, {800, 600, 85},
    {1024, 768, 85}, {1152, 864, 75}, {1280, 768, 60, true}, {1280, 768, 60}, {1280, 768, 75}, {1280, 768, 85},
    {1280, 960, 60}, {1280, 960, 85}, {1280, 1024, 60}, {1280, 1024, 85}, {1360, 768, 60}, {1440, 900, 60, true},
    {1440, 900, 60}, {1440, 900, 75}, {1440, 900, 85}, {1400, 1050, 60, true}, {1400, 1050, 60}, {1400, 1050, 75},
    {1400, 1050, 85}, {1680, 1050, 60, true}, {1680, 1050, 60}, {1680, 1050, 75}, {1680, 1050, 85},
    {1600, 1200, 60}, {1600, 1200, 65}, {1600, 1200, 70}, {1600, 1200, 75}, {1600, 1200, 85}, {1792, 1344, 60},
    {1792, 1344, 75}, {1856, 1392, 60}, {1856, 1392, 75}, {1920, 1200, 60, true}, {1920, 1200, 60},
    {1920, 1200, 75}, {1920, 1200, 85}, {1920, 1440, 60}, {1920, 1440, 75},
});

template <std::size_t N>
std::vector<VideoMode> SetBits(std::span<const std::uint8_t> bits, const std::array<Named, N>& names) {
    std::vector<VideoMode> modes;
    for (std::size_t k = 0; k < names.size() && k / 8 < bits.size(); ++k)
        if (bits[k / 8] >> (7 - k % 8) & 1)
            if (const KnownTiming* t = Find(names[k].width, names[k].height, names[k].hz, names[k].reducedBlanking))
                modes.push_back(ModeOf(*t));
    return modes;
}

}  // namespace

std::vector<VideoMode> EstablishedTimings(std::span<const std::uint8_t> bits) { return SetBits(bits, kEstablished); }

std::vector<VideoMode> EstablishedTimingsIII(std::span<const std::uint8_t> bits) {
    return SetBits(bits, kEstablishedIII);
}

// Width in steps of 8 from 256, height by the aspect ratio, refresh from 60 Hz. A timing of
// the tables has the exact refresh of its totals; any other is the whole number the bytes give.
std::optional<VideoMode> StandardTiming(std::uint8_t first, std::uint8_t second, bool aspect1to1) {
    if (first == 0 || (first == 0x01 && second == 0x01)) return std::nullopt;
    const int width = (first + 31) * 8;
    static constexpr std::array<std::array<int, 2>, 4> kAspects{{{10, 16}, {3, 4}, {4, 5}, {9, 16}}};
    const auto [num, den] = aspect1to1 && (second >> 6) == 0 ? std::array<int, 2>{1, 1} : kAspects[second >> 6];
    const int height = width * num / den;
    const int hz = (second & 0x3F) + 60;
    const KnownTiming* known = Find(width, height, hz, false);
    if (!known || !known->standardCode) known = Find(width, height, hz, true);
    if (known && known->standardCode) return ModeOf(*known);
    return VideoMode{width, height, double(hz), false};
}

}  // namespace mc::edid
