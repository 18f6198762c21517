#include "link/line_settings.h"

#include <gtest/gtest.h>

namespace mc {
namespace {

TEST(LineSettings, SettingsTexts) {
    const struct {
        const char* text;
        std::optional<LineSettings> expected;
    } cases[] = {
        {"baud=19200 parity=N data=8 stop=1", LineSettings{19200, 'N', 8, 1}},
        {"baud=19200 parity=N data=8 stop=2", LineSettings{19200, 'N', 8, 2}},
        {"baud=9600 parity=e data=7 stop=1", LineSettings{9600, 'E', 7, 1}},
        {"BAUD=115200  PARITY=O", LineSettings{115200, 'O', {}, {}}},
        {"stop=2", LineSettings{{}, {}, {}, 2}},
        {"", LineSettings{}},
        {"baud=12345 parity=N data=8 stop=1", std::nullopt},
        {"baud=0 parity=N data=8 stop=1", std::nullopt},
        {"baud=-19200", std::nullopt},
        {"baud=19200x", std::nullopt},
        {"baud=", std::nullopt},
        {"baud", std::nullopt},
        {"parity=M", std::nullopt},
        {"parity=NO", std::nullopt},
        {"parity=", std::nullopt},
        {"data=5", std::nullopt},
        {"data=9", std::nullopt},
        {"stop=0", std::nullopt},
        {"stop=1.5", std::nullopt},
        {"speed=19200", std::nullopt},
        {"baud=19200,parity=N", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLineSettings(c.text), c.expected) << '"' << c.text << '"';
}

// What a byte takes on the line: start bit, data bits, parity bit, stop bits; a raw line's
// 8N1 where the settings name nothing.
TEST(LineSettings, FrameBitsCountEveryBitOfAByte) {
    const struct {
        LineSettings settings;
        int bits;
    } cases[] = {{{{}, 'N', 8, 2}, 11}, {{{}, 'N', 8, 1}, 10}, {{{}, 'E', 7, 1}, 10},
                 {{{}, 'O', 8, 2}, 12}, {{}, 10}};
    for (const auto& c : cases) EXPECT_EQ(FrameBits(c.settings), c.bits) << c.bits;
}

}  // namespace
}  // namespace mc
