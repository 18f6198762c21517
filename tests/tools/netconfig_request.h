#pragma once
// A network configuration request as the program sends it, for the tests of the answer.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/netconfig_request.h"

namespace mc::test {

inline std::vector<std::uint8_t> NetConfigRequest(const std::array<std::uint8_t, 6>& target,
                                                  const std::array<std::uint8_t, 4>* staticIp,
                                                  const std::array<std::uint8_t, 6>& newMac) {
    NetConfigBytes r{};
    std::copy(target.begin(), target.end(), r.begin() + netconfig::kTargetMac);
    NetConfigSettings settings;
    if (staticIp != nullptr) settings.staticIp = *staticIp;
    settings.newMac = newMac;
    WriteNetConfigSettings(r, settings);
    return {r.begin(), r.end()};
}

}  // namespace mc::test
