// An upgrade over real TCP on loopback against matrix-sim as a separate process, with a file
// made by matrix-fwpack: what the simulator keeps with --save-firmware is the image's part,
// block by block.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/packed_firmware.h"
#include "support/real_links.h"

namespace mc::test::end_to_end {
namespace {

using namespace mc::firmware;
namespace fs = std::filesystem;

constexpr int kWaitMs = 5000;
// Longer than the other waits, because it spans the transfer, the reboot and the check that the
// device is back.
constexpr int kUpgradeWaitMs = 15000;

TEST(FirmwarePageEndToEnd, UpgradeOverTcpReachesMatrixSim) {
    const std::string ip = OwnLoopbackAddress();
    // Declared before the simulator and therefore destroyed after it, as the simulator works in
    // this folder.
    TempDir dir;
    const fs::path saved = fs::path(dir.Path()) / "saved";
    const fs::path packed = fs::path(dir.Path()) / "upgrade.fw";
    const Bytes image = MainImage(600);
    ASSERT_TRUE(PackMainImage(dir.Path(), image, "upgrade.fw"));

    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--save-firmware", saved.string(),
                           "--reboot-frames", "0"},
                          dir.Path()))
        << sim.Output();

    RealLinks links;
    links.TcpLinkTo(ip);
    CFirmwarePage& page = links.program.firmware;
    ASSERT_TRUE(links.ShowOverTcp(kTabFirmware, kWaitMs));
    // The device information has to arrive before Upgrade is pressed, since from then on a
    // device-type reply counts as a reboot check.
    ASSERT_TRUE(links.loop.RunUntil([&] { return !page.ItemText(kStatusLine).empty(); }, kWaitMs));

    // The answer is laid ready first, because the click opens the chooser and the path is expected
    // as soon as it returns.
    links.dialogs.AnswerWithFile(packed.string());
    page.Click(kOpenButton);
    ASSERT_EQ(page.ItemText(kFilePath), packed.string());
    page.Click(kUpgradeButton);
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.upgradeRunning == 0; }, kUpgradeWaitMs))
        << page.ItemText(kMessages);
    // An upgrade that stopped early would also end the wait above; the full text proves that each
    // stage was reached.
    EXPECT_EQ(page.ItemText(kMessages),
              "Upgrading Part_1.1.0.0...\r\nSystem rebooting,Please wait...\r\nSystem reboot ok\r\n"
              "Part_1.1.0.0 upgrading complete\r\nFirmware upgrade Successfully\r\n");

    // The process is ended before its file is read, so nothing can still be writing to it.
    sim.Terminate();
    EXPECT_EQ(FileBytes(saved / "firmware-part1.bin"), Part1AsKept(image));
}

}  // namespace
}  // namespace mc::test::end_to_end
