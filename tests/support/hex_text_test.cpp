// The hex text that names bytes in tests and fuzz seeds, and its parser, which reads every
// seed file of the fuzz targets.

#include "support/hex_text.h"

#include <gtest/gtest.h>

namespace mc::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexText, PairsWithBlanksOrALineBreakAfterEveryNBytes) {
    const Bytes bytes = {0x00, 0xA5, 0x5B, 0x0F, 0xFF};
    EXPECT_EQ(HexText(bytes), "00 A5 5B 0F FF");
    EXPECT_EQ(HexText(bytes, 2), "00 A5\n5B 0F\nFF");
    EXPECT_EQ(HexText({}), "");
    EXPECT_EQ(CommandText(Bytes{0xA5, 0x5B, 0x01, 0x04, 0x01, 0x00, 0x00, 0x00}), "01 04 01 00 00");
    EXPECT_EQ(CommandText(Bytes{0xA5, 0x5B, 0x01}), "01");
}

TEST(ParseHexText, ReadsPairsSkippingBlanksAndCommentsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<Bytes> bytes;
    };
    const Case cases[] = {
        {"A5 5b\n01", Bytes{0xA5, 0x5B, 0x01}},
        {"A 5", Bytes{0xA5}},  // a blank inside a pair, as seed files are laid out by hand
        {"# a frame\n01 # first\n02", Bytes{0x01, 0x02}},
        {"", Bytes{}},
        {"01 0", std::nullopt},
        {"01 G2", std::nullopt},
        {"0x01", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHexText(c.text), c.bytes) << c.text;
    const Bytes all = [] {
        Bytes b;
        for (int v = 0; v < 256; ++v) b.push_back(static_cast<std::uint8_t>(v));
        return b;
    }();
    EXPECT_EQ(ParseHexText(HexText(all, 32)), all);
}

}  // namespace
}  // namespace mc::test
