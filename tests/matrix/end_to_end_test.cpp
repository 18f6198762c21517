// The page over real TCP on loopback against matrix-sim as a separate process: shown, it
// reads the routing back; one switch is acknowledged and changes the simulator's routing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../net/loopback_peer.h"
#include "../tools/sim_process.h"
#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "platform/posix_network.h"
#include "platform/real_event_loop.h"

namespace mc::test {
namespace {

using namespace mc::matrix;

constexpr int kWaitMs = 3000;

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MatrixPageEndToEnd, ReadsBackAndSwitchesOverTcpAgainstMatrixSim) {
    // An address of this test process's own, so that parallel tests never share the ports.
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    const std::filesystem::path log = std::filesystem::path(dir.Path()) / "sim.log";
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--routing", "4321", "--log", log.string()}, dir.Path()))
        << sim.Output();

    RealEventLoop loop;
    AppState state;
    PosixNetwork network(loop);
    PosixSerialPorts ports;
    DialogBoxes boxes(loop, state);
    AppContext ctx{loop, state, network, ports, boxes};
    state.linkMode = LinkMode::Tcp;
    state.deviceIp = ip;
    state.tcpLinkUp = 1;

    CMatrixPage page(ctx);
    page.Create(page.PageTemplate());
    page.PageChangeStarted();
    page.Show();
    page.ConnectTcp();
    ASSERT_TRUE(loop.RunUntil([&] { return state.tcpConnected == 1; }, kWaitMs));
    page.ResumeLink();
    ASSERT_TRUE(loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
    for (int k = 1; k <= kShownPorts; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(page.Display(k).Text(), std::to_string(5 - k));
        EXPECT_TRUE(page.IsChecked(kOutputs[k - 1].inputs[4 - k]));
    }

    page.Click(kOutputs[2].inputs[1]);  // input 2 to output C
    ASSERT_EQ(page.matrixBusy, 1);
    ASSERT_TRUE(loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
    EXPECT_EQ(page.Display(3).Text(), "2");
    EXPECT_TRUE(page.IsChecked(kOutputs[2].inputs[1]));
    EXPECT_EQ(state.noticeShown, 0);

    sim.Terminate();
    const std::string text = FileText(log);
    EXPECT_NE(text.find("switch input 2 to output C: routing A4 B3 C2 D1"), std::string::npos) << text;
}

}  // namespace
}  // namespace mc::test
