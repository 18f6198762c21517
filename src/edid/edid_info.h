#pragma once
// What an EDID says about the display it describes, for the operator to tell one file from
// another: the manufacturer's three-letter id, the monitor name and the preferred mode.
// Only what the bytes hold is reported; a field they do not hold stays empty.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mc::edid {

struct PreferredMode {
    int width = 0;
    int height = 0;
    double refreshHz = 0;
    bool interlaced = false;
};

struct EdidInfo {
    std::string manufacturer;  // "ABC"
    std::string productName;   // from the monitor-name descriptor
    std::optional<PreferredMode> preferredMode;
};

// Reads the base block of `edid` (at least 128 bytes; fewer give an empty result).
EdidInfo ReadEdidInfo(std::span<const std::uint8_t> edid);

// "Manufacturer ABC, Product NAME, Preferred mode 1920x1080 @ 60 Hz", fields left out when
// empty; empty when nothing is known.
std::string DescribeEdid(const EdidInfo& info);

}  // namespace mc::edid
