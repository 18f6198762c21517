#pragma once
// The EDIDs the device has built in, as the mode list offers them and as the status
// refresh names them, and the names of the other EDID codes an input can report.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mc::edid {

struct EdidMode {
    std::string_view listEntry;  // as the mode list shows it (some end in a blank)
    std::string_view statusName;
};

inline constexpr int kDefaultModeIndex = 15;

inline constexpr std::array<EdidMode, 16> kModes{{
    {"1080i,Stereo Audio 2.0", "1080i,Stereo Audio 2.0"},
    {"1080i,Dolby/DTS 5.1", "1080i,Dolby/DTS 5.1"},
    {"1080i,HD Audio 7.1", "1080i,HD Audio 7.1"},
    {"1080p,Stereo Audio 2.0", "1080p,Stereo Audio 2.0"},
    {"1080p,Dolby/DTS 5.1", "1080p,Dolby/DTS 5.1"},
    {"1080p,HD Audio 7.1", "1080p,HD Audio 7.1"},
    {"3D,Stereo Audio 2.0", "3D,Stereo Audio 2.0"},
    {"3D,Dolby/DTS 5.1", "3D,Dolby/DTS 5.1"},
    {"3D,HD Audio 7.1", "3D,HD Audio 7.1"},
    {"4K2K,Stereo Audio 2.0", "4K2K,Stereo Audio 2.0"},
    {"4K2K,Dolby/DTS 5.1", "4K2K,Dolby/DTS 5.1"},
    {"4K2K,HD Audio 7.1", "4K2K,HD Audio 7.1"},
    {"DVI 1024X768 ", "DVI 1024X768"},
    {"DVI 1920X1080 ", "DVI 1920X1080"},
    {"DVI 1920X1200 ", "DVI 1920X1200"},
    {"Default EDID", ""},  // has commands of its own and is never reported
}};

// The mode byte the Set commands carry for list entry `index`.
inline std::uint8_t ModeByte(int index) { return static_cast<std::uint8_t>(index + 1); }

// Inputs and outputs go on the wire numbered from 1; the lists count from 0.
inline std::uint8_t WireNumber(std::uint8_t index) { return static_cast<std::uint8_t>(index + 1); }

// The name of an input's EDID code: a built-in mode, a copied display, or "User define".
inline std::string StatusName(std::uint8_t code) {
    constexpr std::uint8_t kFirstCopiedCode = 15, kCopiedCodes = 4;
    if (code < kFirstCopiedCode) return std::string(kModes[code].statusName);
    if (code < kFirstCopiedCode + kCopiedCodes)
        return std::string("Copy HDMI OUT ") + static_cast<char>('A' + code - kFirstCopiedCode);
    return "User define";
}

}  // namespace mc::edid
