// The device closes the TCP connection in the middle of a switch (matrix-sim ends): the
// switch ends in its own time with nothing left open, and once the device is back and the
// page shown again, switches work over the new connection.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "matrix/output_table.h"
#include "support/real_links.h"

namespace mc::test::tcp_peer_close {
namespace {

using namespace mc::matrix;

constexpr int kWaitMs = 3000;

TEST(TcpPeerClosed, MidSwitchTheSwitchEndsAndTheNextConnectionWorks) {
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    auto sim = std::make_unique<SimProcess>();
    ASSERT_TRUE(sim->Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--silent-for", "02:03"}, dir.Path())) << sim->Output();

    RealLinks links;
    links.TcpLinkTo(ip);
    CMatrixPage& page = links.program.matrix;
    const auto showAndReadBack = [&] {
        return links.ShowOverTcp(kTabMatrix, kWaitMs) &&
               links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs);
    };
    ASSERT_TRUE(showAndReadBack());

    page.Click(kOutputs[2].inputs[1]);  // input 2 to output C, never answered
    ASSERT_EQ(page.matrixBusy, 1);
    sim->Terminate();
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0 && links.state.noticeShown == 0; }, 12'000));
    EXPECT_EQ(page.Display(3).Text(), "3") << "the group keeps the input the device confirmed";

    sim = std::make_unique<SimProcess>();
    ASSERT_TRUE(sim->Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--routing", "4444"}, dir.Path())) << sim->Output();
    ASSERT_TRUE(showAndReadBack());
    EXPECT_EQ(page.Display(3).Text(), "4");
    page.Click(kOutputs[2].inputs[1]);
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs));
    EXPECT_EQ(page.Display(3).Text(), "2");
    EXPECT_EQ(links.state.noticeShown, 0);
    sim->Terminate();
}

}  // namespace
}  // namespace mc::test::tcp_peer_close
