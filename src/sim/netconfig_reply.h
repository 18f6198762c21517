#pragma once
// The switcher's answer to the network configuration datagram on UDP 30601.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/netconfig_request.h"
#include "sim/device_state.h"

namespace mc::sim {

using mc::kNetConfigPort;
using mc::kNetConfigSize;

// A request for this device (bytes 0..5 its MAC, 0xFF in byte 74, the 8-bit sum of bytes
// 0..74 in byte 75) takes effect: the new MAC from bytes 19..24 and, for a static address
// (byte 18 = 0), the IP, gateway and netmask from bytes 6..17. The answer is the request
// with byte 74 = 0x00 (accepted) and its sum redone. Anything else gets no answer.
// Automatic addressing keeps the current address, as an address server renews the lease the
// device already holds.
std::optional<std::vector<std::uint8_t>> AnswerNetConfig(DeviceState& state,
                                                         std::span<const std::uint8_t> request);

}  // namespace mc::sim
