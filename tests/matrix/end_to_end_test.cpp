// The page over real links against matrix-sim as a separate process: shown, it reads the
// routing back; one switch is acknowledged and changes the simulator's routing. Over TCP on
// loopback, and over the serial line the General page opened and the main window hands over.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "general/general_ids.h"
#include "matrix/output_table.h"
#include "support/file_text.h"
#include "support/real_links.h"

namespace mc::test::end_to_end {
namespace {

using namespace mc::matrix;

constexpr int kWaitMs = 3000;

TEST(MatrixPageEndToEnd, ReadsBackAndSwitchesOverTcpAgainstMatrixSim) {
    // An address of this test process's own, so that parallel tests never share the ports.
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    const std::filesystem::path log = std::filesystem::path(dir.Path()) / "sim.log";
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--routing", "4321", "--log", log.string()}, dir.Path()))
        << sim.Output();

    RealLinks links;
    links.TcpLinkTo(ip);
    CMatrixPage& page = links.program.matrix;
    ASSERT_TRUE(links.ShowOverTcp(kTabMatrix, kWaitMs));
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
    for (int k = 1; k <= kShownPorts; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(page.Display(k).Text(), std::to_string(5 - k));
        EXPECT_TRUE(page.IsChecked(kOutputs[k - 1].inputs[4 - k]));
    }

    page.Click(kOutputs[2].inputs[1]);  // input 2 to output C
    ASSERT_EQ(page.matrixBusy, 1);
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
    EXPECT_EQ(page.Display(3).Text(), "2");
    EXPECT_TRUE(page.IsChecked(kOutputs[2].inputs[1]));
    EXPECT_EQ(links.state.noticeShown, 0);

    sim.Terminate();
    const std::string text = FileText(log);
    EXPECT_NE(text.find("switch input 2 to output C: routing A4 B3 C2 D1"), std::string::npos) << text;
}

// As a person does it with run.sh: connect COM1 on the General page, choose the Matrix tab.
TEST(MatrixPageEndToEnd, ReadsBackAndSwitchesOverTheSerialLineHandedOver) {
    TempDir dir;
    const std::filesystem::path log = std::filesystem::path(dir.Path()) / "sim.log";
    const std::string ip = OwnLoopbackAddress();
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--routing", "2222", "--log",
                           log.string()},
                          dir.Path()))
        << sim.Output();
    ::setenv("MATRIX_PORT_MAP", dir.Path().c_str(), 1);

    RealLinks links;
    {
        Program& program = links.OpenMainWindow();
        CGeneralPage& general = program.general;
        CMatrixPage& page = program.matrix;
        ASSERT_EQ(general.ListText(general::kPortList), "COM1");
        general.Click(general::kSerialConnect);
        ASSERT_EQ(links.state.comOpen, 1);

        links.ShowTab(kTabMatrix);
        ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 1; }, kWaitMs)) << "the read-back starts";
        ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
        EXPECT_EQ(links.state.serialStopBits, 2);
        for (int k = 1; k <= kShownPorts; ++k) EXPECT_EQ(page.Display(k).Text(), "2") << k;

        page.Click(kOutputs[0].inputs[3]);  // input 4 to output A
        ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
        EXPECT_EQ(page.Display(1).Text(), "4");
        EXPECT_TRUE(page.IsChecked(kOutputs[0].inputs[3]));
        EXPECT_EQ(links.state.noticeShown, 0);
        program.main.Close();
    }
    ::unsetenv("MATRIX_PORT_MAP");
    sim.Terminate();
    EXPECT_NE(FileText(log).find("switch input 4 to output A: routing A4 B2 C2 D2"), std::string::npos)
        << FileText(log);
}

}  // namespace
}  // namespace mc::test::end_to_end
