#pragma once
// What an EDID says about the display it describes, for choosing the EDID a matrix presents
// to its sources: who made it and its name, the EDID version and extension blocks, the
// preferred, native and largest modes, and from a CTA-861 block the maximum TMDS rate and
// HDMI 2.x, YCbCr 4:2:0, HDR, audio and the CEC physical address. The modes come from the
// base block's detailed, established and standard timings, the CTA-861 blocks and the
// DisplayID blocks. Pure functions over the bytes; only what the bytes hold is reported, a
// field they do not hold stays empty.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mc::edid {

struct VideoMode {
    int width = 0;
    int height = 0;  // an interlaced mode counts both fields
    double refreshHz = 0;  // the field rate; 0 when the EDID gives the size alone
    bool interlaced = false;
    bool operator==(const VideoMode&) const = default;
};

struct AudioFormat {
    std::string name;  // "LPCM", "AC-3", ...
    int channels = 0;
};

struct EdidInfo {
    std::string manufacturer;  // "ABC"
    std::string productName;   // from the monitor-name descriptor
    std::string version;       // "1.3"
    std::vector<std::string> extensionTypes;  // of blocks 1.., as many as byte 126 counts and the bytes hold
    std::optional<VideoMode> preferredMode;  // of the base block, else of a DisplayID block
    std::optional<VideoMode> nativeMode;     // the panel's own pixels, as the EDID names them
    std::vector<VideoMode> modes;            // every mode the EDID names, each once, in block order
    std::vector<VideoMode> largestModes;     // the largest resolution offered, fastest first
    bool uhdAt60 = false;                 // 3840 or more wide at 59 Hz or more
    // CTA-861
    bool hdmi = false;   // an HDMI vendor block
    bool hdmi2 = false;  // an HDMI Forum block
    int maxTmdsMHz = 0;  // the larger of the HDMI clock and the HDMI Forum character rate
    std::vector<VideoMode> ycbcr420Modes;
    std::vector<std::string> hdrTransfers;  // of the HDR static metadata block: "SDR", "HDR10", "HLG", ...
    std::vector<AudioFormat> audio;
    std::string cecAddress;  // "1.0.0.0"
};

// Reads the base block of `edid` (at least 128 bytes; fewer give an empty result) and the
// extension blocks behind it.
EdidInfo ReadEdidInfo(std::span<const std::uint8_t> edid);

// "Manufacturer ABC, Product NAME, Preferred mode 1920x1080 @ 60 Hz", fields left out when
// empty; empty when nothing is known.
std::string DescribeEdid(const EdidInfo& info);

// The modes one extension block names, and the timing it calls preferred (DisplayID).
struct ExtensionModes {
    std::vector<VideoMode> modes;
    std::optional<VideoMode> preferred;
};
ExtensionModes ReadExtensionModes(std::span<const std::uint8_t> block);

// Whether two modes are the same: size, scan and refresh to a hundredth of a hertz.
bool SameMode(const VideoMode& a, const VideoMode& b);

// "1920x1080i @ 60 Hz": the refresh to two decimals, trailing zeros left out; "5120x2880"
// for a mode of unknown refresh.
std::string ModeText(const VideoMode& mode);

// "3840x2160 @ 60, 50 Hz; 1920x1080 @ 60 Hz": the refresh rates of each resolution together,
// "none" for no modes.
std::string ModesText(const std::vector<VideoMode>& modes);

// One "Label: value" line for each field, in the order people read them.
std::vector<std::string> SummaryLines(const EdidInfo& info);

}  // namespace mc::edid
