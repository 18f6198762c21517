// The simulator's serial pacing on explicit times: a byte's frame at the line rate, bytes
// queued behind each other, and an idle line that starts afresh.
#include "line_pacer.h"

#include <gtest/gtest.h>

#include <string>

namespace mc::simprog {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(LinePacer, BytesLeaveOneFrameTimeApart) {
    struct Step {
        std::int64_t atUs;
        const char* due;
    };
    const struct {
        int frameBits;
        std::vector<Step> steps;
    } cases[] = {
        // 8N1 at 19200 bit/s: 520.83 us, rounded up to 521
        {10, {{1520, ""}, {1521, "a"}, {2041, ""}, {2042, "b"}, {2563, "c"}, {9000, ""}}},
        // 8N2, as the program sets the line: 572.92 us, rounded up to 573
        {11, {{1572, ""}, {1573, "a"}, {2145, ""}, {2146, "b"}, {2719, "c"}, {9000, ""}}},
    };
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameBits);
        LinePacer line(19200);
        line.Push(bytes, 1000, c.frameBits);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.atUs);
            EXPECT_EQ(Text(line.TakeDue(step.atUs)), step.due);
        }
        EXPECT_FALSE(line.NextDueUs());
    }
}

TEST(LinePacer, LaterBytesQueueBehindTheBusyLineAndAnIdleLineStartsAfresh) {
    LinePacer line(1200);  // 8N1: 8333.3 us a byte
    const std::uint8_t first[] = {'x'}, second[] = {'y'};
    line.Push(first, 0, 10);
    line.Push(second, 100, 10);  // the line is still busy with 'x'
    EXPECT_EQ(line.NextDueUs(), 8334);
    EXPECT_EQ(Text(line.TakeDue(8334)), "x");
    EXPECT_EQ(line.NextDueUs(), 8334 + 8334);

    EXPECT_EQ(Text(line.TakeDue(100'000)), "y");
    line.Push(first, 200'000, 10);  // idle since: one byte time from now
    EXPECT_EQ(line.NextDueUs(), 208'334);
}

TEST(LinePacer, RateZeroPassesBytesAtOnce) {
    LinePacer line(0);
    const std::uint8_t bytes[] = {'a', 'b'};
    line.Push(bytes, 500, 11);
    EXPECT_EQ(Text(line.TakeDue(500)), "ab");
}

}  // namespace
}  // namespace mc::simprog
