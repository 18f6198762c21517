#pragma once
// The device search on the wire: a one-byte broadcast "a" to UDP port 30600, and the
// answers of the devices, each naming its MAC and IP address.

#include <cstdint>
#include <span>
#include <string>

namespace mc {

inline constexpr std::uint16_t kDiscoveryPort = 30600;
// The request byte, "a"; the program hears its own broadcast too.
inline constexpr std::uint8_t kDiscoveryRequestByte = 0x61;

// What a reply carries, and whether it is one: bytes 18 and 19 read 0x77 0x88.
struct DiscoveryReply {
    std::string mac;  // bytes 0..5, "%02X" each, no separators
    std::string ip;   // bytes 6..9, dotted decimal
    bool recognised = false;
};
// `bytes` holds at least 20 bytes for a recognised reply; shorter is never one.
DiscoveryReply DecodeDiscoveryReply(std::span<const std::uint8_t> bytes);

}  // namespace mc
