#pragma once
// A network configuration request as the program sends it, for the tests of the answer.

#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace mc::test {

inline std::vector<std::uint8_t> NetConfigRequest(const std::array<std::uint8_t, 6>& target,
                                                  const std::array<std::uint8_t, 4>* staticIp,
                                                  const std::array<std::uint8_t, 6>& newMac) {
    std::vector<std::uint8_t> r(76, 0);
    std::copy(target.begin(), target.end(), r.begin());
    if (staticIp != nullptr) {
        const auto& ip = *staticIp;
        std::copy(ip.begin(), ip.end(), r.begin() + 6);
        std::copy(ip.begin(), ip.begin() + 3, r.begin() + 10);
        r[13] = 1;
        r[14] = r[15] = r[16] = 0xFF;
    }
    r[18] = staticIp != nullptr ? 0 : 1;
    std::copy(newMac.begin(), newMac.end(), r.begin() + 19);
    r[25] = staticIp != nullptr ? 0x17 : 0x16;
    r[74] = 0xFF;
    r[75] = static_cast<std::uint8_t>(std::accumulate(r.begin(), r.begin() + 75, 0u));
    return r;
}

}  // namespace mc::test
