#include "link/posix/termios_line.h"

#include <gtest/gtest.h>

namespace mc {
namespace {

TEST(TermiosLine, ApplyingChangesOnlyWhatTheTextNames) {
    termios state{};
    MakeRawLine(state);
    ApplyLineSettings(LineSettings{9600, 'O', 7, 2}, state);
    ApplyLineSettings(LineSettings{{}, 'E', {}, {}}, state);
    EXPECT_EQ(cfgetospeed(&state), B9600);
    EXPECT_EQ(cfgetispeed(&state), B9600);
    EXPECT_EQ(state.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_NE(state.c_cflag & CSTOPB, 0u);
    EXPECT_NE(state.c_cflag & PARENB, 0u);
    EXPECT_EQ(state.c_cflag & PARODD, 0u);
}

// The termios block counts the bits of a byte as the settings do.
TEST(TermiosLine, FrameBitsAsTheSettingsCountThem) {
    const LineSettings cases[] = {{{}, 'N', 8, 2}, {{}, 'N', 8, 1}, {{}, 'E', 7, 1}, {{}, 'O', 8, 2}};
    for (const LineSettings& settings : cases) {
        termios state{};
        MakeRawLine(state);
        ApplyLineSettings(settings, state);
        EXPECT_EQ(FrameBits(state), FrameBits(settings)) << FrameBits(settings);
    }
}

}  // namespace
}  // namespace mc
