/*
 * Writes and reads the fixed-size network configuration datagram. WriteTargetMac goes first, then
 * WriteNetConfigSettings, which also sets the mark and the sum; ReadNetConfigRequest checks both
 * before it takes the fields out. AcceptedAnswer turns a request into its reply, and
 * AlignNetConfigAnswer looks for request bytes in collected data.
 */
#include "link/netconfig_request.h"

#include <algorithm>
#include <numeric>

#include "link/hex_log.h"

namespace mc {

using namespace netconfig;

namespace {

template <std::size_t N>
void Put(std::span<std::uint8_t, kNetConfigSize> request, std::size_t at, const std::array<std::uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), request.begin() + static_cast<std::ptrdiff_t>(at));
}

template <std::size_t N>
std::array<std::uint8_t, N> Take(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
    return out;
}

}  // namespace

void WriteTargetMac(std::span<std::uint8_t, kNetConfigSize> request, std::string_view macText) {
    // An odd last digit is dropped: 0A1 writes only 0A. A character that is no hex digit ends the
    // work, with the pairs before it already written and the later bytes untouched.
    for (std::size_t i = 0; i < 6 && 2 * i + 1 < macText.size(); ++i) {
        const int high = HexDigit(macText[2 * i]), low = HexDigit(macText[2 * i + 1]);
        if (high < 0 || low < 0) return;
        request[kTargetMac + i] = static_cast<std::uint8_t>(high << 4 | low);
    }
}

void WriteNetConfigSettings(std::span<std::uint8_t, kNetConfigSize> request, const NetConfigSettings& settings) {
    if (settings.staticIp) {
        const Ipv4Bytes& ip = *settings.staticIp;
        Put(request, kIp, ip);
        // The gateway is host 1 of the address's own /24 network, so an address ending in 50 gets
        // one ending in 1.
        Put(request, kGateway, Ipv4Bytes{ip[0], ip[1], ip[2], 1});
        Put(request, kNetmask, Ipv4Bytes{255, 255, 255, 0});
        request[kAutoIp] = 0;
        request[kMode] = kModeStatic;
    } else {
        // The address, gateway and netmask bytes keep what the request held.
        request[kAutoIp] = 1;
        request[kMode] = kModeAuto;
    }
    Put(request, kNewMac, settings.newMac);
    std::fill(request.begin() + kPadding, request.begin() + kResult, std::uint8_t{0});
    request[kResult] = kRequestMark;
    // Taken last, since a later change to a byte before kSum would make the sum wrong.
    request[kSum] = NetConfigSum(request);
}

std::uint8_t NetConfigSum(std::span<const std::uint8_t, kNetConfigSize> bytes) {
    // Added as unsigned and cut to 8 bits, so 300 becomes 44; unlike the frame checksum it is not
    // negated.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.begin() + kSum, 0u));
}

std::optional<NetConfigRequestFields> ReadNetConfigRequest(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != kNetConfigSize) return std::nullopt;
    const auto bytes = datagram.first<kNetConfigSize>();
    if (bytes[kResult] != kRequestMark || NetConfigSum(bytes) != bytes[kSum]) return std::nullopt;
    NetConfigRequestFields fields;
    fields.target = Take<6>(datagram, kTargetMac);
    fields.autoIp = bytes[kAutoIp] != 0;
    fields.ip = Take<4>(datagram, kIp);
    fields.gateway = Take<4>(datagram, kGateway);
    fields.netmask = Take<4>(datagram, kNetmask);
    fields.newMac = Take<6>(datagram, kNewMac);
    return fields;
}

NetConfigBytes AcceptedAnswer(std::span<const std::uint8_t, kNetConfigSize> request) {
    NetConfigBytes answer{};
    std::copy(request.begin(), request.end(), answer.begin());
    answer[kResult] = kAccepted;
    answer[kSum] = NetConfigSum(answer);
    return answer;
}

std::optional<std::size_t> AlignNetConfigAnswer(std::span<const std::uint8_t> collected,
                                                std::span<const std::uint8_t, kNetConfigSize> request) {
    if (collected.size() < kNetConfigSize) return std::nullopt;
    // The first bound keeps the three compared bytes inside the request, the second leaves
    // kNetConfigSize bytes from the index returned. With exactly that many collected, only index 0
    // is tried.
    const std::size_t last = std::min<std::size_t>(kNetConfigSize - 3, collected.size() - kNetConfigSize);
    for (std::size_t i = 0; i <= last; ++i)
        if (std::equal(request.begin() + static_cast<std::ptrdiff_t>(i),
                       request.begin() + static_cast<std::ptrdiff_t>(i + 3),
                       collected.begin() + static_cast<std::ptrdiff_t>(i)))
            return i;
    return std::nullopt;
}

}  // namespace mc
