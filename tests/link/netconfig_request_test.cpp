/*
 * Pins the bytes of the 76-byte request that gives a device new network settings, and the
 * functions that read it and find its answer. The request is built in one buffer that lives
 * through several rounds: the target MAC goes in first, then the settings, and what a round does
 * not write stays from the one before. The tests compare the buffer with hex text, take it apart
 * again as the device does, and search collected bytes for the answer made from it.
 */
#include "link/netconfig_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex_text.h"

namespace mc {
namespace {

using test::HexText;
using test::ParseHexText;

const std::string kZeros48 = [] {
    std::string s;
    for (int i = 0; i < 48; ++i) s += " 00";
    return s;
}();

std::string Hex(const NetConfigBytes& bytes) { return HexText(bytes); }

// A request buffer after a sequence of "OK"s, each with the device's MAC text and settings.
struct Ok {
    std::string targetMac;
    NetConfigSettings settings;
};

// The buffer starts as zeros and is not cleared between rounds, which the two-round cases depend
// on. The sum covers the MAC too and is checked only once the settings are in, so keep this order.
NetConfigBytes AfterOks(const std::vector<Ok>& oks) {
    NetConfigBytes request{};
    for (const Ok& ok : oks) {
        WriteTargetMac(request, ok.targetMac);
        WriteNetConfigSettings(request, ok.settings);
    }
    return request;
}

const MacBytes kNewMac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const NetConfigSettings kStatic{Ipv4Bytes{192, 168, 1, 200}, kNewMac};
const NetConfigSettings kAuto{std::nullopt, kNewMac};

TEST(NetConfigRequest, BytesOfEachRequestAsTheBufferHoldsThem) {
    struct Case {
        const char* name;
        std::vector<Ok> oks;
        std::string bytes0to25;  // then 48 zeros, FF and the sum
    };
    // In the last case a1 and b2 replace the first two bytes, G3 stops the reading, and AB CD EF
    // 01 remain from the round before.
    const Case cases[] = {
        {"static address",
         {{"0012ABCDEF01", kStatic}},
         "00 12 AB CD EF 01 C0 A8 01 C8 C0 A8 01 01 FF FF FF 00 00 00 11 22 33 44 55 17"},
        {"automatic addressing right after start",
         {{"0012ABCDEF01", kAuto}},
         "00 12 AB CD EF 01 00 00 00 00 00 00 00 00 00 00 00 00 01 00 11 22 33 44 55 16"},
        {"automatic after static keeps the address bytes",
         {{"0012ABCDEF01", kStatic}, {"0012ABCDEF01", kAuto}},
         "00 12 AB CD EF 01 C0 A8 01 C8 C0 A8 01 01 FF FF FF 00 01 00 11 22 33 44 55 16"},
        {"empty MAC text keeps the previous target",
         {{"0012ABCDEF01", kStatic}, {"", kStatic}},
         "00 12 AB CD EF 01 C0 A8 01 C8 C0 A8 01 01 FF FF FF 00 00 00 11 22 33 44 55 17"},
        {"MAC text read up to its first bad pair, lower case accepted",
         {{"0012ABCDEF01", kStatic}, {"a1b2G3", kStatic}},
         "A1 B2 AB CD EF 01 C0 A8 01 C8 C0 A8 01 01 FF FF FF 00 00 00 11 22 33 44 55 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetConfigBytes request = AfterOks(c.oks);
        std::vector<std::uint8_t> expected = *ParseHexText(c.bytes0to25 + kZeros48 + " FF");
        // Added up here over the 75 bytes before it, so that an error in NetConfigSum cannot hide
        // on both sides of the comparison.
        std::uint8_t sum = 0;
        for (std::uint8_t b : expected) sum = static_cast<std::uint8_t>(sum + b);
        expected.push_back(sum);
        EXPECT_EQ(Hex(request), HexText(expected));
        EXPECT_EQ(NetConfigSum(request), request[netconfig::kSum]);
    }
}

TEST(NetConfigRequest, DeviceReadsWellFormedRequestsOnly) {
    NetConfigBytes request = AfterOks({{"0012ABCDEF01", kStatic}});
    const std::optional<NetConfigRequestFields> fields = ReadNetConfigRequest(request);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->target, (MacBytes{0x00, 0x12, 0xAB, 0xCD, 0xEF, 0x01}));
    EXPECT_FALSE(fields->autoIp);
    EXPECT_EQ(fields->ip, (Ipv4Bytes{192, 168, 1, 200}));
    EXPECT_EQ(fields->gateway, (Ipv4Bytes{192, 168, 1, 1}));
    EXPECT_EQ(fields->netmask, (Ipv4Bytes{255, 255, 255, 0}));
    EXPECT_EQ(fields->newMac, kNewMac);

    const NetConfigBytes answer = AcceptedAnswer(request);
    EXPECT_EQ(answer[netconfig::kResult], 0x00);
    // The result byte falls from FF to 00, so the sum falls by FF modulo 256: here 27 becomes 28.
    // The cast wraps the negative int.
    EXPECT_EQ(answer[netconfig::kSum], static_cast<std::uint8_t>(request[netconfig::kSum] - 0xFF));
    EXPECT_FALSE(ReadNetConfigRequest(answer)) << "an answer is not a request";

    NetConfigBytes wrongSum = request;
    wrongSum[netconfig::kSum] ^= 1;
    EXPECT_FALSE(ReadNetConfigRequest(wrongSum));
    EXPECT_FALSE(ReadNetConfigRequest(std::span(request).first(75)));
}

TEST(NetConfigRequest, AnswerFoundWhereThreeBytesMatchTheRequest) {
    const NetConfigBytes request = AfterOks({{"0012ABCDEF01", kStatic}});
    const NetConfigBytes answer = AcceptedAnswer(request);
    auto joined = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<std::uint8_t> answerBytes(answer.begin(), answer.end());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> collected;
        std::optional<std::size_t> at;
    };
    // The answer has to be complete: 75 matching bytes still give nothing. After an echo the
    // offset is that of the echo, which matches first.
    const Case cases[] = {
        {"the answer alone", answerBytes, 0},
        // The answer's bytes at offset i are the request's at i, so a shifted answer meets
        // the request only where its bytes happen to repeat: here nowhere in the first 73.
        {"two stray bytes before it", joined({{0x55, 0x66}, answerBytes}), std::nullopt},
        {"request echo then answer", joined({{request.begin(), request.end()}, answerBytes}), 0},
        {"fewer than 76 bytes", std::vector<std::uint8_t>(answer.begin(), answer.end() - 1), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AlignNetConfigAnswer(c.collected, request), c.at) << c.name;
}

}  // namespace
}  // namespace mc
