// A Download over real TCP on loopback against matrix-sim as a separate process: the EDID
// the simulator keeps with --save-edid is the chosen file, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../net/loopback_peer.h"
#include "../tools/sim_process.h"
#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "edid/edid_ids.h"
#include "edid/edid_page.h"
#include "edid_fixture.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "platform/posix_network.h"
#include "platform/real_event_loop.h"

namespace mc::test {
namespace {

constexpr int kWaitMs = 5000;

Bytes FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EdidPageEndToEnd, DownloadOverTcpReachesMatrixSim) {
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    const std::filesystem::path saved = std::filesystem::path(dir.Path()) / "saved";
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--save-edid", saved.string()}, dir.Path()))
        << sim.Output();

    const Bytes edid = MakeEdid(1, 0x5A);
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / "display.BIN";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(edid.data()), std::streamsize(edid.size()));

    RealEventLoop loop;
    AppState state;
    PosixNetwork network(loop);
    PosixSerialPorts ports;
    DialogBoxes boxes(loop, state);
    ScriptedDialogs dialogs(loop);
    AppContext ctx{loop, state, network, ports, boxes};
    ctx.systemDialogs = &dialogs;
    state.linkMode = LinkMode::Tcp;
    state.deviceIp = ip;
    state.tcpLinkUp = 1;

    CEdidPage page(ctx);
    page.Create(page.PageTemplate());
    page.PrepareShow();
    page.Show();
    page.ConnectTcp();
    ASSERT_TRUE(loop.RunUntil([&] { return state.tcpConnected == 1; }, kWaitMs));
    page.ResumeLink();
    ASSERT_TRUE(loop.RunUntil([&] { return !page.StatusLine(4).empty(); }, kWaitMs));

    dialogs.AnswerWithFile(file.string());
    page.Click(kOpenButton);
    ASSERT_EQ(page.FilePath(), file.string());
    page.Click(kDownloadButton);  // returns once the result's notice has closed
    ASSERT_TRUE(loop.RunUntil([&] { return !page.Busy() && page.StatusLine(1) == "User define"; }, kWaitMs));
    EXPECT_EQ(state.noticeText, "Download successfully!");

    sim.Terminate();
    EXPECT_EQ(FileBytes(saved / "edid-1.bin"), edid);
}

}  // namespace
}  // namespace mc::test
