/*
 * Checks AnswerNetConfig, which takes a device state and a request datagram, and either returns an
 * answer and updates the state or returns nothing. The requests come from the shared builder
 * NetConfigRequest, so a test alters only the bytes it is about. Both the returned bytes and the
 * state left behind are compared.
 */
#include "sim/netconfig_reply.h"

#include <gtest/gtest.h>

#include "netconfig_request.h"

namespace mc::sim {
namespace {

using test::NetConfigRequest;

const std::array<std::uint8_t, 6> kDeviceMac{0x00, 0x12, 0xAB, 0xCD, 0xEF, 0x01};
const std::array<std::uint8_t, 6> kNewMac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

DeviceState Device() {
    DeviceState s;
    s.mac = kDeviceMac;
    return s;
}

TEST(NetConfigReply, StaticAddressTakesEffectAndIsConfirmed) {
    const std::array<std::uint8_t, 4> ip{192, 168, 1, 200};
    const std::vector<std::uint8_t> request = NetConfigRequest(kDeviceMac, &ip, kNewMac);
    DeviceState state = Device();

    std::optional<std::vector<std::uint8_t>> answer = AnswerNetConfig(state, request);
    ASSERT_TRUE(answer);
    std::vector<std::uint8_t> expected = request;
    expected[74] = 0x00;
    // Lowering a byte by 0xFF is the same as raising it by one, modulo 256: 0x10 becomes 0x11 and
    // 0xFF wraps to 0x00.
    expected[75] = static_cast<std::uint8_t>(request[75] - 0xFF);
    EXPECT_EQ(*answer, expected);
    EXPECT_EQ(state.ip, ip);
    EXPECT_EQ(state.gateway, (std::array<std::uint8_t, 4>{192, 168, 1, 1}));
    EXPECT_EQ(state.netmask, (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(state.mac, kNewMac);
}

TEST(NetConfigReply, AutomaticAddressingKeepsTheAddressAndTakesTheMac) {
    DeviceState state = Device();
    const auto ipBefore = state.ip;
    ASSERT_TRUE(AnswerNetConfig(state, NetConfigRequest(kDeviceMac, nullptr, kNewMac)));
    EXPECT_EQ(state.ip, ipBefore);
    EXPECT_EQ(state.mac, kNewMac);
}

TEST(NetConfigReply, RequestsNotForThisDeviceOrMalformedGetNoAnswerAndChangeNothing) {
    const std::array<std::uint8_t, 4> ip{10, 0, 0, 7};
    const std::vector<std::uint8_t> good = NetConfigRequest(kDeviceMac, &ip, kNewMac);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> request;
    };
    std::vector<Case> cases{
        {"another device's MAC", NetConfigRequest({0x00, 0x12, 0xAB, 0xCD, 0xEF, 0x02}, &ip, kNewMac)},
        {"wrong sum", good},
        {"an answer, not a request", good},
        {"too short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"empty", {}},
    };
    // Cases 1 and 2 start as copies of the good request and are spoiled by index, so the order of
    // the list matters.
    cases[1].request[75] ^= 1;
    cases[2].request[74] = 0x00;
    // The sum is adjusted along with byte 74, so this case tests the refusal of an answer and not
    // of a bad sum.
    cases[2].request[75] = static_cast<std::uint8_t>(cases[2].request[75] - 0xFF);
    for (const Case& c : cases) {
        DeviceState state = Device();
        EXPECT_FALSE(AnswerNetConfig(state, c.request)) << c.name;
        EXPECT_EQ(state.mac, kDeviceMac) << c.name;
        EXPECT_NE(state.ip, ip) << c.name;
    }
}

}  // namespace
}  // namespace mc::sim
