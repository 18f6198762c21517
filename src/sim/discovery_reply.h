#pragma once
// The switcher's answer to the search datagram "a" on UDP 30600.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/app_state.h"
#include "link/discovery.h"
#include "sim/device_state.h"

namespace mc::sim {

// At least 49 bytes are needed; 64 let the search decode each device's answer on its own
// (it waits for 50 bytes), so two simulated switchers are both listed.
inline constexpr std::size_t kDiscoveryReplySize = 64;

// MAC in bytes 0..5, IPv4 in 6..9 (most significant first), and 0x77 0x88 in 18..19 (the
// port number 30600). The model's choice for the rest: netmask in 10..13, gateway in
// 14..17, the TCP port 8000 in 20..21, zeros after.
std::vector<std::uint8_t> BuildDiscoveryReply(const DeviceState& state);

// A search request: exactly the one byte "a".
bool IsDiscoveryRequest(const std::vector<std::uint8_t>& datagram);

}  // namespace mc::sim
