// Long runs against matrix-sim as a separate process: 10,000 switches over TCP and 2,000
// over a paced pseudo-terminal, each acknowledgement shown on the page, and the program's
// resident size at the end within 5 % of what it was after the first 100. Not part of the
// ordinary test run: ctest -L soak in a build configured with -DMC_SOAK=ON.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "general/general_ids.h"
#include "matrix/matrix_ids.h"
#include "matrix/output_table.h"
#include "support/real_links.h"

namespace mc::test {
namespace {

using namespace mc::matrix;

constexpr int kWaitMs = 3000;
constexpr int kWarmUp = 100;

long ResidentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// matrix-sim with its terminal output in a file: it prints every switch, more than a pipe
// holds when nobody reads it.
struct SoakResult {
    int shown = 0;
    long residentAfterWarmUp = 0;
    long residentAtEnd = 0;
    std::size_t logCharacters = 0;  // the page's sent and received logs at the end
};

// `count` switches, output by output, each input in turn; one is shown when its group and
// display carry the requested input after the acknowledgement.
SoakResult Switches(RealEventLoop& loop, CMatrixPage& page, int count) {
    SoakResult r;
    for (int i = 0; i < count; ++i) {
        const int output = i % kShownPorts + 1;
        const int input = (i / kShownPorts + output) % kShownPorts + 1;
        page.Click(kOutputs[static_cast<std::size_t>(output - 1)].inputs[static_cast<std::size_t>(input - 1)]);
        if (!loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs)) break;
        if (page.Display(output).Text() == std::to_string(input) &&
            page.IsChecked(kOutputs[static_cast<std::size_t>(output - 1)].inputs[static_cast<std::size_t>(input - 1)]))
            ++r.shown;
        if (i + 1 == kWarmUp) r.residentAfterWarmUp = ResidentBytes();
    }
    r.residentAtEnd = ResidentBytes();
    r.logCharacters = page.ItemText(kReceivedLog).size() + page.ItemText(kSentLog).size();
    return r;
}

void Report(const char* link, int count, const SoakResult& r) {
    std::printf("%s: %d of %d acknowledgements shown; resident %ld KiB after %d, %ld KiB at the end; logs %zu characters\n",
                link, r.shown, count, r.residentAfterWarmUp / 1024, kWarmUp, r.residentAtEnd / 1024, r.logCharacters);
    EXPECT_EQ(r.shown, count);
    EXPECT_LE(r.residentAtEnd, r.residentAfterWarmUp * 105 / 100);
}

TEST(Soak, TenThousandSwitchesOverTcp) {
    constexpr int kCount = 10'000;
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    SimProcess sim;
    ASSERT_TRUE(sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip}, dir.Path(), dir.Path() + "/sim.out"))
        << sim.Output();

    RealLinks links;
    links.TcpLinkTo(ip);
    CMatrixPage& page = links.program.matrix;
    ASSERT_TRUE(links.ShowOverTcp(kTabMatrix, kWaitMs));
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
    Report("TCP", kCount, Switches(links.loop, page, kCount));
    EXPECT_EQ(links.state.noticeShown, 0);
}

TEST(Soak, TwoThousandSwitchesOverAPacedSerialLine) {
    constexpr int kCount = 2'000;
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    SimProcess sim;
    ASSERT_TRUE(sim.StartToFile({"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--line-rate", "19200"}, dir.Path(),
                                dir.Path() + "/sim.out"))
        << sim.Output();
    ::setenv("MATRIX_PORT_MAP", dir.Path().c_str(), 1);

    RealLinks links;
    {
        Program& program = links.OpenMainWindow();
        CGeneralPage& general = program.general;
        CMatrixPage& page = program.matrix;
        general.Click(general::kSerialConnect);
        ASSERT_EQ(links.state.comOpen, 1);
        links.ShowTab(kTabMatrix);
        ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 1; }, kWaitMs));
        ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
        Report("serial", kCount, Switches(links.loop, page, kCount));
        EXPECT_EQ(links.state.noticeShown, 0);
        program.main.Close();
    }
    ::unsetenv("MATRIX_PORT_MAP");
}

}  // namespace
}  // namespace mc::test
