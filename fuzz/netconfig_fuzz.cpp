// The simulated switcher's network configuration port fed any datagram: it answers only a
// well-formed request for itself, the answer confirms that request, and a datagram it does
// not answer changes nothing.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "sim/netconfig_reply.h"

namespace {

using mc::sim::DeviceState;

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

bool SameNetwork(const DeviceState& a, const DeviceState& b) {
    return a.mac == b.mac && a.ip == b.ip && a.netmask == b.netmask && a.gateway == b.gateway;
}

}  // namespace

// The first byte may make the datagram look right, so that mutations get past the checks:
// bit 0 puts the device's MAC in front, bit 1 marks it a request and redoes its sum.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mc::fuzz::FuzzInput input(data, size);
    const std::uint8_t shape = input.Byte();
    const std::span<const std::uint8_t> rest = input.Rest();
    std::vector<std::uint8_t> request(rest.begin(), rest.end());
    const DeviceState before;
    if ((shape & 1) && request.size() >= before.mac.size())
        std::copy(before.mac.begin(), before.mac.end(), request.begin());
    if ((shape & 2) && request.size() == mc::sim::kNetConfigSize) {
        request[74] = 0xFF;
        request[75] = Sum(std::span(request).first(75));
    }

    DeviceState state = before;
    const auto answer = mc::sim::AnswerNetConfig(state, request);
    if (!answer) {
        FUZZ_CHECK(SameNetwork(state, before));
        return 0;
    }
    FUZZ_CHECK(request.size() == mc::sim::kNetConfigSize && request[74] == 0xFF);
    FUZZ_CHECK(std::equal(before.mac.begin(), before.mac.end(), request.begin()));
    FUZZ_CHECK(answer->size() == request.size() && (*answer)[74] == 0x00);
    FUZZ_CHECK((*answer)[75] == Sum(std::span(*answer).first(75)));
    FUZZ_CHECK(std::equal(answer->begin(), answer->begin() + 74, request.begin()));
    FUZZ_CHECK(std::equal(state.mac.begin(), state.mac.end(), request.begin() + 19));
    return 0;
}
