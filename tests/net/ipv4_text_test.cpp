/*
 * Runs ParseIpv4 over a table of accepted and rejected texts, checking both the verdict and the
 * output value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace mc {
namespace {

struct Ipv4Case {
    const char* text;
    bool valid;
    std::uint32_t address;
};

TEST(ParseIpv4, AcceptsOnlyDottedDecimalQuads) {
    const Ipv4Case cases[] = {
        {"192.168.0.100", true, 0xC0A80064},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFF},
        {"10.077.0.1", true, 0x0A4D0001},  // decimal, not octal
        {"", false, 0},
        {"192.168.0", false, 0},
        {"192.168.0.100.1", false, 0},
        {"192.168.0.256", false, 0},
        {"1234.1.1.1", false, 0},
        {"192.168..1", false, 0},
        {" 192.168.0.1", false, 0},
        {"192.168.0.1 ", false, 0},
        {"192.168.0.-1", false, 0},
        {"+1.2.3.4", false, 0},
        {"0x7f.0.0.1", false, 0},
        {"localhost", false, 0},
    };
    for (const Ipv4Case& c : cases) {
        // A marker no row expects, so a rejected text that overwrote the output, even with zero,
        // is noticed.
        std::uint32_t address = 0x12345678;
        EXPECT_EQ(ParseIpv4(c.text, address), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(address, c.valid ? c.address : 0x12345678u) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace mc
