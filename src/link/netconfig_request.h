#pragma once
// The network configuration datagram on UDP 30601: 76 bytes that address one device by its
// MAC and give it a new IPv4 address (or automatic addressing) and a new MAC. The device
// answers with 76 bytes of its own; 0x00 in byte 74 means it took the settings, and the
// request itself carries 0xFF there, so the sender's own broadcast coming back is no answer.
// The one description of the layout: the dialog writes requests with it, the simulated
// switchers read them and answer with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mc {

inline constexpr std::uint16_t kNetConfigPort = 30601;
inline constexpr std::size_t kNetConfigSize = 76;

namespace netconfig {
inline constexpr std::size_t kTargetMac = 0;   // 6 bytes: the device addressed
inline constexpr std::size_t kIp = 6;          // 4 bytes, most significant first
inline constexpr std::size_t kGateway = 10;    // 4 bytes: a.b.c.1 of the address
inline constexpr std::size_t kNetmask = 14;    // 4 bytes: 255.255.255.0
inline constexpr std::size_t kAutoIp = 18;     // 1 automatic addressing, 0 static
inline constexpr std::size_t kNewMac = 19;     // 6 bytes
inline constexpr std::size_t kMode = 25;       // kModeAuto or kModeStatic
inline constexpr std::size_t kPadding = 26;    // 48 zero bytes
inline constexpr std::size_t kResult = 74;     // kRequestMark in a request, kAccepted in an answer
inline constexpr std::size_t kSum = 75;        // 8-bit sum of bytes 0..74

inline constexpr std::uint8_t kModeAuto = 0x16;
inline constexpr std::uint8_t kModeStatic = 0x17;
inline constexpr std::uint8_t kRequestMark = 0xFF;
inline constexpr std::uint8_t kAccepted = 0x00;
}  // namespace netconfig

using NetConfigBytes = std::array<std::uint8_t, kNetConfigSize>;
using Ipv4Bytes = std::array<std::uint8_t, 4>;
using MacBytes = std::array<std::uint8_t, 6>;

// What one "OK" asks for. Without a static address the address bytes 6..17 are left as the
// buffer has them.
struct NetConfigSettings {
    std::optional<Ipv4Bytes> staticIp;  // empty: automatic addressing
    MacBytes newMac{};
};

// Writes bytes 0..5 from a MAC text of twelve hex digits ("0012ABCDEF01"), pair by pair; the
// first pair that is not two hex digits ends the reading and the bytes from there on keep
// their values (an empty text changes nothing).
void WriteTargetMac(std::span<std::uint8_t, kNetConfigSize> request, std::string_view macText);

// Writes the settings, the padding, the request mark and the sum; bytes 0..5 stay as they are.
void WriteNetConfigSettings(std::span<std::uint8_t, kNetConfigSize> request, const NetConfigSettings& settings);

// The 8-bit sum of bytes 0..74.
std::uint8_t NetConfigSum(std::span<const std::uint8_t, kNetConfigSize> bytes);

// What a device reads from a request: its fields, or nothing for a datagram that is not a
// well-formed request (size, request mark, sum).
struct NetConfigRequestFields {
    MacBytes target{};
    bool autoIp = false;
    Ipv4Bytes ip{}, gateway{}, netmask{};
    MacBytes newMac{};
};
std::optional<NetConfigRequestFields> ReadNetConfigRequest(std::span<const std::uint8_t> datagram);

// The device's answer to `request`: the same bytes with kAccepted in byte 74 and the sum redone.
NetConfigBytes AcceptedAnswer(std::span<const std::uint8_t, kNetConfigSize> request);

// Where the answer to `request` starts among `collected` bytes (76 or more): the first offset
// i (0..73, leaving 76 bytes from i) at which three collected bytes equal the request's at
// the same offsets i..i+2. Nothing when there is no such offset.
std::optional<std::size_t> AlignNetConfigAnswer(std::span<const std::uint8_t> collected,
                                                std::span<const std::uint8_t, kNetConfigSize> request);

}  // namespace mc
