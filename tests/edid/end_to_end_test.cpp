// A Download over real TCP on loopback against matrix-sim as a separate process: the EDID
// the simulator keeps with --save-edid is the chosen file, byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "edid/edid_ids.h"
#include "edid/edid_page.h"
#include "edid_fixture.h"
#include "support/file_text.h"
#include "support/real_links.h"

namespace mc::test {
namespace {

constexpr int kWaitMs = 5000;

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

    RealLinks links;
    links.TcpLinkTo(ip);
    CEdidPage& page = links.program.edid;
    ASSERT_TRUE(links.ShowOverTcp(kTabEdid, kWaitMs));
    ASSERT_TRUE(links.loop.RunUntil([&] { return !page.StatusLine(4).empty(); }, kWaitMs));

    links.dialogs.AnswerWithFile(file.string());
    page.Click(kOpenButton);
    ASSERT_EQ(page.FilePath(), file.string());
    page.Click(kDownloadButton);  // returns once the result's notice has closed
    ASSERT_TRUE(links.loop.RunUntil([&] { return !page.Busy() && page.StatusLine(1) == "User define"; }, kWaitMs));
    EXPECT_EQ(links.state.noticeText, "Download successfully!");

    sim.Terminate();
    EXPECT_EQ(FileBytes(saved / "edid-1.bin"), edid);
}

}  // namespace
}  // namespace mc::test
