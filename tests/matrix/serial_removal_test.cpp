// The serial device goes away while the program uses it: matrix-sim, the far side of COM1,
// ends and its pseudo-terminal closes. The main window hears of the broken port from the
// reader, every page lets its link go and the General page shows Connect again; once the
// device is back, Connect and the Matrix tab work over the new line.

#include <gtest/gtest.h>

#include <string>

#include "../net/loopback_peer.h"
#include "../tools/sim_process.h"
#include "general/general_ids.h"
#include "matrix/output_table.h"
#include "support/real_links.h"

namespace mc::test {
namespace {

using namespace mc::matrix;

constexpr int kWaitMs = 3000;

bool StartSim(SimProcess& sim, const TempDir& dir, const std::string& routing) {
    const std::string ip = OwnLoopbackAddress();
    return sim.Start({"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--routing", routing}, dir.Path());
}

TEST(SerialDeviceRemoved, EveryPageLetsTheLinkGoAndConnectWorksOnceTheDeviceIsBack) {
    TempDir dir;
    auto sim = std::make_unique<SimProcess>();
    ASSERT_TRUE(StartSim(*sim, dir, "2222")) << sim->Output();
    ::setenv("MATRIX_PORT_MAP", dir.Path().c_str(), 1);

    RealLinks links;
    {
        RealProgram program(links);
        CGeneralPage& general = program.general;
        CMatrixPage& matrix = program.matrix;
        const auto showMatrixAndReadBack = [&] {
            program.ShowTab(kTabMatrix);
            return links.loop.RunUntil([&] { return matrix.matrixBusy == 1; }, kWaitMs) &&
                   links.loop.RunUntil([&] { return matrix.matrixBusy == 0; }, kWaitMs);
        };
        general.Click(general::kSerialConnect);
        ASSERT_EQ(links.state.comOpen, 1);
        ASSERT_TRUE(showMatrixAndReadBack());
        ASSERT_EQ(matrix.Display(1).Text(), "2");

        // The device goes away in the middle of a switch.
        matrix.Click(kOutputs[0].inputs[3]);
        sim->Terminate();
        ASSERT_TRUE(links.loop.RunUntil([&] { return links.state.comOpen == 0; }, kWaitMs)) << "the broken port is noticed";
        EXPECT_EQ(general.ItemText(general::kSerialConnect), "Connect");
        // The switch ends in its own time; nothing stays open.
        ASSERT_TRUE(links.loop.RunUntil([&] { return matrix.matrixBusy == 0 && links.state.noticeShown == 0; }, 12'000));

        // The device is back, on a new line under the same name.
        sim = std::make_unique<SimProcess>();
        ASSERT_TRUE(StartSim(*sim, dir, "3333")) << sim->Output();
        program.ShowTab(kTabGeneral);
        links.loop.RunUntil([] { return false; }, 300);
        general.Click(general::kSerialConnect);
        ASSERT_EQ(links.state.comOpen, 1);
        EXPECT_EQ(general.ItemText(general::kSerialConnect), "Disconnect");
        ASSERT_TRUE(showMatrixAndReadBack());
        for (int k = 1; k <= kShownPorts; ++k) EXPECT_EQ(matrix.Display(k).Text(), "3") << k;
        EXPECT_EQ(links.state.noticeShown, 0);
        program.main.Close();
    }
    ::unsetenv("MATRIX_PORT_MAP");
    sim->Terminate();
}

}  // namespace
}  // namespace mc::test
