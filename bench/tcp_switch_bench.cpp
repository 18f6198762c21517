// A switch over TCP on loopback: the Matrix page, shown as the main window shows it, clicks
// an input and waits for the acknowledged input on the output's display, against matrix-sim
// as a separate process with no reply latency.

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/net/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "support/sim_process.h"
#include "support/real_links.h"

namespace mc::bench {
namespace {

using matrix::kOutputs;

constexpr int kRuns = 5;
constexpr int kSwitchesPerRun = 1000;
constexpr int kWaitMs = 3000;
constexpr double kRunLimitSeconds = 30;
constexpr double kTargetBeyondLatencyMs = 2;

int Run() {
    // An address of this process's own, so that a simulator of a test never answers.
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap folder;
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip}, "", folder.Folder() + "/sim.out")) {
        std::printf("tcp switch: matrix-sim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    test::RealLinks app;
    app.TcpLinkTo(ip);
    CMatrixPage& page = app.program.matrix;
    if (!app.ShowOverTcp(kTabMatrix, kWaitMs)) {
        std::printf("tcp switch: no connection\n");
        return 1;
    }
    if (!app.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs)) {
        std::printf("tcp switch: the read-back did not end\n");
        return 1;
    }

    Figure median{"tcp switch, click to shown, median", "ms", {}, kTargetBeyondLatencyMs, "target, latency 0"};
    Figure p99{"tcp switch, click to shown, p99", "ms", {}, kTargetBeyondLatencyMs, "the median's target"};
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        const double runEnd = NowSeconds() + kRunLimitSeconds;
        for (int i = 0; i < kSwitchesPerRun && NowSeconds() < runEnd; ++i) {
            // Every output in turn, each to another input than it has.
            const auto& out = kOutputs[static_cast<std::size_t>(i % 4)];
            const int input = page.CurrentInput(out.number) % 4 + 1;
            const std::string shown = std::to_string(input);
            const double clicked = NowSeconds();
            page.Click(out.inputs[static_cast<std::size_t>(input - 1)]);
            if (!app.loop.RunUntil(
                    [&] { return page.matrixBusy == 0 && page.Display(out.number).Text() == shown; }, kWaitMs)) {
                std::printf("tcp switch: switch %d was not acknowledged\n", i);
                return 1;
            }
            times.push_back(1000.0 * (NowSeconds() - clicked));
        }
        median.runs.push_back(Percentile(times, 50));
        p99.runs.push_back(Percentile(times, 99));
    }
    PrintFigure(median);
    PrintFigure(p99);
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main() { return mc::bench::Run(); }
