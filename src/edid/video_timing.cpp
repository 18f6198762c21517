/*
 * Turns the forms in which a display describes a mode into a VideoMode. DetailedTiming computes
 * the mode from raw descriptor bytes, while VicMode and HdmiVicMode look a number up in constant
 * tables. The three do not call one another and keep no state, so their order is free. An
 * interlaced mode is reported with the height of the whole frame and the rate of its fields, and
 * input that names no mode gives nullopt.
 */
#include "edid/video_timing.h"

#include <algorithm>
#include <array>

namespace mc::edid {

namespace {

// The NTSC rates: 60, 120 and 240 Hz slowed by 1000/1001.
constexpr double k5994 = 60000.0 / 1001, k11988 = 120000.0 / 1001, k23976 = 240000.0 / 1001;

// The code is stored beside its mode because the numbers jump from 127 to 193, so a row's position
// cannot stand for its code.
struct VicRow {
    int vic;
    VideoMode mode;
};

// The video codes of CTA-861 by resolution and field or frame rate; the aspect-ratio twins
// share a row's mode.
constexpr VicRow V(int vic, int w, int h, double hz, bool interlaced = false) { return {vic, {w, h, hz, interlaced}}; }

// Code 5 shows the convention for interlaced rows: 1080 lines at 60 fields, thus 30 whole frames,
// a second. Several codes share one mode, such as 16 and 76, so a mode does not lead back to a
// single code.
constexpr auto kVics = std::to_array<VicRow>({
    V(1, 640, 480, 59.94), V(2, 720, 480, k5994), V(3, 720, 480, k5994), V(4, 1280, 720, 60),
    V(5, 1920, 1080, 60, true), V(6, 1440, 480, k5994, true), V(7, 1440, 480, k5994, true),
    V(8, 1440, 240, k5994), V(9, 1440, 240, k5994), V(10, 2880, 480, k5994, true),
    V(11, 2880, 480, k5994, true), V(12, 2880, 240, k5994), V(13, 2880, 240, k5994), V(14, 1440, 480, k5994),
    V(15, 1440, 480, k5994), V(16, 1920, 1080, 60), V(17, 720, 576, 50), V(18, 720, 576, 50),
    V(19, 1280, 720, 50), V(20, 1920, 1080, 50, true), V(21, 1440, 576, 50, true), V(22, 1440, 576, 50, true),
    V(23, 1440, 288, 50), V(24, 1440, 288, 50), V(25, 2880, 576, 50, true), V(26, 2880, 576, 50, true),
    V(27, 2880, 288, 50), V(28, 2880, 288, 50), V(29, 1440, 576, 50), V(30, 1440, 576, 50),
    V(31, 1920, 1080, 50), V(32, 1920, 1080, 24), V(33, 1920, 1080, 25), V(34, 1920, 1080, 30),
    V(35, 2880, 480, k5994), V(36, 2880, 480, k5994), V(37, 2880, 576, 50), V(38, 2880, 576, 50),
    V(39, 1920, 1080, 50, true), V(40, 1920, 1080, 100, true), V(41, 1280, 720, 100), V(42, 720, 576, 100),
    V(43, 720, 576, 100), V(44, 1440, 576, 100, true), V(45, 1440, 576, 100, true), V(46, 1920, 1080, 120, true),
    V(47, 1280, 720, 120), V(48, 720, 480, k11988), V(49, 720, 480, k11988), V(50, 1440, 480, k11988, true),
    V(51, 1440, 480, k11988, true), V(52, 720, 576, 200), V(53, 720, 576, 200), V(54, 1440, 576, 200, true),
    V(55, 1440, 576, 200, true), V(56, 720, 480, k23976), V(57, 720, 480, k23976), V(58, 1440, 480, k23976, true),
    V(59, 1440, 480, k23976, true), V(60, 1280, 720, 24), V(61, 1280, 720, 25), V(62, 1280, 720, 30),
    V(63, 1920, 1080, 120), V(64, 1920, 1080, 100), V(65, 1280, 720, 24), V(66, 1280, 720, 25),
    V(67, 1280, 720, 30), V(68, 1280, 720, 50), V(69, 1280, 720, 60), V(70, 1280, 720, 100),
    V(71, 1280, 720, 120), V(72, 1920, 1080, 24), V(73, 1920, 1080, 25), V(74, 1920, 1080, 30),
    V(75, 1920, 1080, 50), V(76, 1920, 1080, 60), V(77, 1920, 1080, 100), V(78, 1920, 1080, 120),
    V(79, 1680, 720, 24), V(80, 1680, 720, 25), V(81, 1680, 720, 30), V(82, 1680, 720, 50),
    V(83, 1680, 720, 60), V(84, 1680, 720, 100), V(85, 1680, 720, 120), V(86, 2560, 1080, 24),
    V(87, 2560, 1080, 25), V(88, 2560, 1080, 30), V(89, 2560, 1080, 50), V(90, 2560, 1080, 60),
    V(91, 2560, 1080, 100), V(92, 2560, 1080, 120), V(93, 3840, 2160, 24), V(94, 3840, 2160, 25),
    V(95, 3840, 2160, 30), V(96, 3840, 2160, 50), V(97, 3840, 2160, 60), V(98, 4096, 2160, 24),
    V(99, 4096, 2160, 25), V(100, 4096, 2160, 30), V(101, 4096, 2160, 50), V(102, 4096, 2160, 60),
    V(103, 3840, 2160, 24), V(104, 3840, 2160, 25), V(105, 3840, 2160, 30), V(106, 3840, 2160, 50),
    V(107, 3840, 2160, 60), V(108, 1280, 720, 48), V(109, 1280, 720, 48), V(110, 1680, 720, 48),
    V(111, 1920, 1080, 48), V(112, 1920, 1080, 48), V(113, 2560, 1080, 48), V(114, 3840, 2160, 48),
    V(115, 4096, 2160, 48), V(116, 3840, 2160, 48), V(117, 3840, 2160, 100), V(118, 3840, 2160, 120),
    V(119, 3840, 2160, 100), V(120, 3840, 2160, 120), V(121, 5120, 2160, 24), V(122, 5120, 2160, 25),
    V(123, 5120, 2160, 30), V(124, 5120, 2160, 48), V(125, 5120, 2160, 50), V(126, 5120, 2160, 60),
    V(127, 5120, 2160, 100), V(193, 5120, 2160, 120), V(194, 7680, 4320, 24), V(195, 7680, 4320, 25),
    V(196, 7680, 4320, 30), V(197, 7680, 4320, 48), V(198, 7680, 4320, 50), V(199, 7680, 4320, 60),
    V(200, 7680, 4320, 100), V(201, 7680, 4320, 120), V(202, 7680, 4320, 24), V(203, 7680, 4320, 25),
    V(204, 7680, 4320, 30), V(205, 7680, 4320, 48), V(206, 7680, 4320, 50), V(207, 7680, 4320, 60),
    V(208, 7680, 4320, 100), V(209, 7680, 4320, 120), V(210, 10240, 4320, 24), V(211, 10240, 4320, 25),
    V(212, 10240, 4320, 30), V(213, 10240, 4320, 48), V(214, 10240, 4320, 50), V(215, 10240, 4320, 60),
    V(216, 10240, 4320, 100), V(217, 10240, 4320, 120), V(218, 4096, 2160, 100), V(219, 4096, 2160, 120),
});

// HDMI VICs 1..4 of the HDMI vendor block.
constexpr std::array<VideoMode, 4> kHdmiVics{{
    {3840, 2160, 30, false},
    {3840, 2160, 25, false},
    {3840, 2160, 24, false},
    {4096, 2160, 24, false},
}};

}  // namespace

// An interlaced timing gives the lines of one field; a frame holds two fields and the half
// line between them, so the field rate counts vertical total + 0.5 lines.
std::optional<VideoMode> DetailedTiming(std::span<const std::uint8_t> d) {
    // Indexes up to 17 are read unchecked, so the caller must pass a whole descriptor. The clock
    // is little-endian: bytes 0x02, 0x3A give 0x3A02 = 14850, or 148.5 MHz.
    const unsigned pixelClock10kHz = d[0] | unsigned(d[1]) << 8;
    if (pixelClock10kHz == 0) return std::nullopt;
    // Each size has 12 bits; d[4] carries the top four of both widths, active in the high nibble
    // and blanking in the low. With d[2] = 0x80, d[3] = 0x18 and d[4] = 0x71, active is 0x780 =
    // 1920 and blanking 0x118 = 280.
    const int hActive = d[2] | (d[4] & 0xF0) << 4;
    const int hBlank = d[3] | (d[4] & 0x0F) << 8;
    // Packed like the widths, with d[7] shared: 0x38, 0x2D, 0x40 give 1080 active and 45 blank
    // lines.
    const int vActive = d[5] | (d[7] & 0xF0) << 4;
    const int vBlank = d[6] | (d[7] & 0x0F) << 8;
    const bool interlaced = (d[17] & 0x80) != 0;
    const double lines = double(vActive + vBlank) + (interlaced ? 0.5 : 0.0);
    // For 1080p, 2200 * 1125 = 2475000 pixels, and 148.5 MHz over that is 60 Hz. For 1080i, 2200 *
    // 562.5 = 1237500, so 74.25 MHz gives 60 fields.
    const double total = double(hActive + hBlank) * lines;
    // Blanking alone can make the total nonzero, so the active sizes are tested themselves.
    if (hActive == 0 || vActive == 0 || total == 0) return std::nullopt;
    // Doubling a field's 540 lines to 1080 keeps the height comparable with the interlaced rows of
    // kVics.
    return VideoMode{hActive, interlaced ? 2 * vActive : vActive, pixelClock10kHz * 10000.0 / total, interlaced};
}

// Expects the plain code: 0, 128 to 192 and anything above 219 have no row and give nullopt.
std::optional<VideoMode> VicMode(int vic) {
    const auto row = std::find_if(kVics.begin(), kVics.end(), [&](const VicRow& r) { return r.vic == vic; });
    if (row == kVics.end()) return std::nullopt;
    return row->mode;
}

// HDMI VICs count from 1, so 1 reads index 0; the range test must come before the subtraction and
// cast.
std::optional<VideoMode> HdmiVicMode(int hdmiVic) {
    if (hdmiVic < 1 || hdmiVic > static_cast<int>(kHdmiVics.size())) return std::nullopt;
    return kHdmiVics[static_cast<std::size_t>(hdmiVic - 1)];
}

}  // namespace mc::edid
