// The simulator's serial pacing on explicit times: ten bits a byte at the line rate, bytes
// queued behind each other, and an idle line that starts afresh.
#include "line_pacer.h"

#include <gtest/gtest.h>

#include <string>

namespace mc::simprog {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(LinePacer, BytesLeaveOneByteTimeApart) {
    LinePacer line(19200);  // 10 bits at 19200 bit/s: 520.83 us, rounded up to 521
    const std::uint8_t bytes[] = {'a', 'b', 'c'};
    line.Push(bytes, 1000);
    const struct {
        std::int64_t atUs;
        const char* due;
    } steps[] = {{1520, ""}, {1521, "a"}, {2041, ""}, {2042, "b"}, {2563, "c"}, {9000, ""}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.atUs);
        EXPECT_EQ(Text(line.TakeDue(step.atUs)), step.due);
    }
    EXPECT_FALSE(line.NextDueUs());
}

TEST(LinePacer, LaterBytesQueueBehindTheBusyLineAndAnIdleLineStartsAfresh) {
    LinePacer line(1200);  // 8333.3 us a byte
    const std::uint8_t first[] = {'x'}, second[] = {'y'};
    line.Push(first, 0);
    line.Push(second, 100);  // the line is still busy with 'x'
    EXPECT_EQ(line.NextDueUs(), 8334);
    EXPECT_EQ(Text(line.TakeDue(8334)), "x");
    EXPECT_EQ(line.NextDueUs(), 8334 + 8334);

    EXPECT_EQ(Text(line.TakeDue(100'000)), "y");
    line.Push(first, 200'000);  // idle since: one byte time from now
    EXPECT_EQ(line.NextDueUs(), 208'334);
}

TEST(LinePacer, RateZeroPassesBytesAtOnce) {
    LinePacer line(0);
    const std::uint8_t bytes[] = {'a', 'b'};
    line.Push(bytes, 500);
    EXPECT_EQ(Text(line.TakeDue(500)), "ab");
}

}  // namespace
}  // namespace mc::simprog
