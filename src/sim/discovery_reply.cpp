/*
 * Writes the device's network identity into a zero-filled reply of fixed size and recognises the
 * one-byte search request.
 */
#include "sim/discovery_reply.h"

#include <algorithm>

namespace mc::sim {

std::vector<std::uint8_t> BuildDiscoveryReply(const DeviceState& state) {
    std::vector<std::uint8_t> reply(kDiscoveryReplySize, 0);
    auto put = [&](std::size_t at, const auto& bytes) { std::copy(bytes.begin(), bytes.end(), reply.begin() + static_cast<long>(at)); };
    put(0, state.mac);
    put(6, state.ip);
    put(10, state.netmask);
    put(14, state.gateway);
    reply[18] = 0x77;
    reply[19] = 0x88;
    // High byte first: port 8000 is 0x1F40, so byte 20 is 0x1F and byte 21 is 0x40.
    reply[20] = kDevicePort >> 8;
    reply[21] = kDevicePort & 0xFF;
    return reply;
}

bool IsDiscoveryRequest(const std::vector<std::uint8_t>& datagram) {
    return datagram.size() == 1 && datagram[0] == kDiscoveryRequestByte;
}

}  // namespace mc::sim
