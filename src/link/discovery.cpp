/*
 * Decodes one search answer by fixed offsets into MAC text, IP text and a marker check.
 */
#include "link/discovery.h"

#include <cstdio>

namespace mc {

namespace {

constexpr std::size_t kMacOffset = 0;
constexpr std::size_t kIpOffset = 6;
constexpr std::size_t kMarkerOffset = 18;
constexpr std::uint8_t kMarker1 = 0x77;
constexpr std::uint8_t kMarker2 = 0x88;
constexpr std::size_t kReplyMinimum = kMarkerOffset + 2;

}  // namespace

DiscoveryReply DecodeDiscoveryReply(std::span<const std::uint8_t> bytes) {
    DiscoveryReply reply;
    if (bytes.size() < kReplyMinimum) return reply;
    // Room for the longest dotted address, 15 characters and the terminator.
    char text[16];
    for (std::size_t i = 0; i < 6; ++i) {
        std::snprintf(text, sizeof text, "%02X", bytes[kMacOffset + i]);
        reply.mac += text;
    }
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[kIpOffset], bytes[kIpOffset + 1],
                  bytes[kIpOffset + 2], bytes[kIpOffset + 3]);
    reply.ip = text;
    // The texts are filled even when the marker differs, so recognised must be checked before they
    // are used.
    reply.recognised = bytes[kMarkerOffset] == kMarker1 && bytes[kMarkerOffset + 1] == kMarker2;
    return reply;
}

}  // namespace mc
