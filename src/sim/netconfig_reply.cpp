/*
 * Applies a network configuration request to the device's state and builds the answer; a request
 * that cannot be read or names another MAC leaves the state untouched.
 */
#include "sim/netconfig_reply.h"

namespace mc::sim {

std::optional<std::vector<std::uint8_t>> AnswerNetConfig(DeviceState& state,
                                                         std::span<const std::uint8_t> request) {
    const std::optional<NetConfigRequestFields> fields = ReadNetConfigRequest(request);
    if (!fields || fields->target != state.mac) return std::nullopt;

    if (!fields->autoIp) {
        state.ip = fields->ip;
        state.gateway = fields->gateway;
        state.netmask = fields->netmask;
    }
    // Reached with automatic addressing too, so the MAC changes either way.
    state.mac = fields->newMac;

    const NetConfigBytes answer = AcceptedAnswer(request.first<kNetConfigSize>());
    return std::vector<std::uint8_t>(answer.begin(), answer.end());
}

}  // namespace mc::sim
