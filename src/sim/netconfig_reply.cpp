#include "sim/netconfig_reply.h"

#include <algorithm>
#include <numeric>

namespace mc::sim {
namespace {

constexpr std::size_t kTargetMac = 0;
constexpr std::size_t kIp = 6;
constexpr std::size_t kGateway = 10;
constexpr std::size_t kNetmask = 14;
constexpr std::size_t kAutoIp = 18;
constexpr std::size_t kNewMac = 19;
constexpr std::size_t kResult = 74;
constexpr std::size_t kSum = 75;

constexpr std::uint8_t kRequestMark = 0xFF;
constexpr std::uint8_t kAccepted = 0x00;

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

template <std::size_t N>
void Take(std::array<std::uint8_t, N>& field, std::span<const std::uint8_t> request, std::size_t at) {
    std::copy_n(request.begin() + static_cast<long>(at), N, field.begin());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AnswerNetConfig(DeviceState& state,
                                                         std::span<const std::uint8_t> request) {
    if (request.size() != kNetConfigSize || request[kResult] != kRequestMark) return std::nullopt;
    if (Sum(request.first(kSum)) != request[kSum]) return std::nullopt;
    if (!std::equal(state.mac.begin(), state.mac.end(), request.begin() + kTargetMac)) return std::nullopt;

    if (request[kAutoIp] == 0) {
        Take(state.ip, request, kIp);
        Take(state.gateway, request, kGateway);
        Take(state.netmask, request, kNetmask);
    }
    Take(state.mac, request, kNewMac);

    std::vector<std::uint8_t> answer(request.begin(), request.end());
    answer[kResult] = kAccepted;
    answer[kSum] = Sum(std::span(answer).first(kSum));
    return answer;
}

}  // namespace mc::sim
