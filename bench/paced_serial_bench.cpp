// A Status and a switch over a pseudo-terminal that matrix-sim paces at 19200 bit/s, as a
// person runs them: Connect COM1 and Status on the General page, then a switch on the Matrix
// tab. Each against the time the protocol itself needs: the program's own waits plus the
// wire time of every byte both ways, at the frame of the settings the page set on the line.

#include <cstdio>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/status_table.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "paced_line.h"
#include "platform/port_map.h"
#include "support/sim_process.h"
#include "support/real_links.h"

namespace mc::bench {
namespace {

using matrix::kOutputs;

constexpr int kRuns = 5;
constexpr int kSwitchesPerRun = 10;
constexpr int kWaitMs = 3000;
constexpr double kSerialFirstQuerySeconds = 0.2;  // the Status's own wait

// The exchanges of one Status: input 1, output A and on, as the page's table chains them.
int StatusExchanges() {
    int count = 0;
    for (const general::StatusQuery* query = &general::FirstPortQuery(); query != nullptr;
         query = general::NextQuery(query->key == command::kOutputConnection, query->port))
        ++count;
    return count;
}

int Run() {
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap portMap;  // the simulator links COM1 here
    // Every other number leads nowhere, so the port listing sees no port of the machine.
    for (int n = kFirstComPort; n <= kLastComPort; ++n)
        if (n != 1) LinkPort(n, portMap.Folder() + "/none");
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--line-rate", std::to_string(static_cast<int>(kPacedLineRate))}, "",
                   portMap.Folder() + "/sim.out")) {
        std::printf("paced serial: matrix-sim did not start: %s\n", sim.Output().c_str());
        return 1;
    }

    test::RealLinks app;
    Program& program = app.OpenMainWindow();
    CGeneralPage& general = program.general;
    CMatrixPage& matrixPage = program.matrix;
    general.Click(general::kSerialConnect);
    if (app.state.comOpen != 1 ||
        !app.loop.RunUntil([&] { return general.IsChecked(general::kBeepCheck); }, kWaitMs)) {
        std::printf("paced serial: COM1 did not connect\n");
        return 1;
    }
    app.loop.RunUntil([] { return false; }, 500);  // the connect's exchanges end

    // A command and its reply, on the line as the General page set it.
    const double statusExchange = PacedWireSeconds(2 * kFrameSize, app.state.serialParity, app.state.serialDataBits,
                                                   general.PageStopBits());
    const double statusFloor = 1000.0 * (kSerialFirstQuerySeconds + StatusExchanges() * statusExchange);
    Figure status{"paced serial Status", "ms", {}, statusFloor, "protocol time"};
    for (int run = 0; run < kRuns; ++run) {
        const double clicked = NowSeconds();
        general.Click(general::kStatus);  // the wait box's loop runs until the last reply
        const double done = NowSeconds();
        if (general.ItemText(general::kFirstOutputLine + 3) != "HDMI OUTD: Connect" || app.state.noticeShown != 0) {
            std::printf("paced serial: Status did not complete\n");
            return 1;
        }
        status.runs.push_back(1000.0 * (done - clicked));
    }
    PrintFigure(status);

    app.ShowTab(kTabMatrix);
    if (!app.loop.RunUntil([&] { return matrixPage.matrixBusy == 1; }, kWaitMs) ||
        !app.loop.RunUntil([&] { return matrixPage.matrixBusy == 0; }, kWaitMs)) {
        std::printf("paced serial: the Matrix page did not read the routing\n");
        return 1;
    }
    // As the Matrix page set the line.
    const double switchExchange =
        PacedWireSeconds(2 * kFrameSize, app.state.serialParity, app.state.serialDataBits, app.state.serialStopBits);
    Figure switchTime{"paced serial switch", "ms", {}, 1000.0 * switchExchange, "protocol time"};
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kSwitchesPerRun; ++i) {
            const auto& out = kOutputs[static_cast<std::size_t>(i % 4)];
            const int input = matrixPage.CurrentInput(out.number) % 4 + 1;
            const std::string shown = std::to_string(input);
            const double clicked = NowSeconds();
            matrixPage.Click(out.inputs[static_cast<std::size_t>(input - 1)]);
            if (!app.loop.RunUntil(
                    [&] { return matrixPage.matrixBusy == 0 && matrixPage.Display(out.number).Text() == shown; },
                    kWaitMs)) {
                std::printf("paced serial: a switch was not acknowledged\n");
                return 1;
            }
            times.push_back(1000.0 * (NowSeconds() - clicked));
        }
        switchTime.runs.push_back(Percentile(times, 50));
    }
    PrintFigure(switchTime);
    program.main.Close();
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main() { return mc::bench::Run(); }
