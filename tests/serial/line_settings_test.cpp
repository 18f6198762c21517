#include "link/posix/termios_line.h"

#include <gtest/gtest.h>

namespace mc {
namespace {

TEST(LineSettings, SettingsTexts) {
    const struct {
        const char* text;
        // nullopt means the text was refused, while a LineSettings with empty fields means it was
        // accepted but named nothing, as with "". One bad value refuses the whole text, even
        // beside good ones.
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

TEST(LineSettings, ApplyingChangesOnlyWhatTheTextNames) {
    termios state{};
    MakeRawLine(state);
    ApplyLineSettings(LineSettings{9600, 'O', 7, 2}, state);
    // Only parity is named here, so 9600 baud, 7 data bits and 2 stop bits must survive from the
    // call before. Going from odd to even keeps PARENB set but has to clear PARODD.
    ApplyLineSettings(LineSettings{{}, 'E', {}, {}}, state);
    EXPECT_EQ(cfgetospeed(&state), B9600);
    EXPECT_EQ(cfgetispeed(&state), B9600);
    // CSIZE masks a field of several bits, so the field is compared whole with CS7 instead of
    // being tested for non-zero.
    EXPECT_EQ(state.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_NE(state.c_cflag & CSTOPB, 0u);
    EXPECT_NE(state.c_cflag & PARENB, 0u);
    EXPECT_EQ(state.c_cflag & PARODD, 0u);
}

// What a byte takes on the line: start bit, data bits, parity bit, stop bits.
TEST(LineSettings, FrameBitsCountEveryBitOfAByte) {
    // The sums are 1+8+0+2 = 11, 1+8+0+1 = 10, 1+7+1+1 = 10 and 1+8+1+2 = 12.
    const struct {
        LineSettings settings;
        int bits;
    } cases[] = {
        {{{}, 'N', 8, 2}, 11}, {{{}, 'N', 8, 1}, 10}, {{{}, 'E', 7, 1}, 10}, {{{}, 'O', 8, 2}, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        termios state{};
        MakeRawLine(state);
        ApplyLineSettings(c.settings, state);
        EXPECT_EQ(FrameBits(state), c.bits);
    }
}

}  // namespace
}  // namespace mc
