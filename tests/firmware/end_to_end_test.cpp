// An upgrade over real TCP on loopback against matrix-sim as a separate process, with a file
// made by matrix-fwpack: what the simulator keeps with --save-firmware is the image's part,
// block by block.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../net/loopback_peer.h"
#include "../tools/sim_process.h"
#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "support/real_links.h"

namespace mc::test {
namespace {

using namespace mc::firmware;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr int kWaitMs = 5000;
constexpr int kUpgradeWaitMs = 15000;

Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FirmwarePageEndToEnd, UpgradeOverTcpReachesMatrixSim) {
    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    const fs::path saved = fs::path(dir.Path()) / "saved";
    const fs::path mainImage = fs::path(dir.Path()) / "main.bin", packed = fs::path(dir.Path()) / "upgrade.fw";
    Bytes image(600);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    std::ofstream(mainImage, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const std::string pack = std::string(MATRIX_FWPACK_PATH) + " pack -o '" + packed.string() + "' --main '" +
                             mainImage.string() + "' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);

    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", ip + ":8000", "--udp-bind", ip, "--save-firmware", saved.string(),
                           "--reboot-frames", "0"},
                          dir.Path()))
        << sim.Output();

    RealLinks links;
    links.TcpLinkTo(ip);
    CFirmwarePage page(links.ctx);
    ASSERT_TRUE(links.ShowOverTcp(page, kWaitMs));
    ASSERT_TRUE(links.loop.RunUntil([&] { return !page.ItemText(kStatusLine).empty(); }, kWaitMs));

    links.dialogs.AnswerWithFile(packed.string());
    page.Click(kOpenButton);
    ASSERT_EQ(page.ItemText(kFilePath), packed.string());
    page.Click(kUpgradeButton);
    ASSERT_TRUE(links.loop.RunUntil([&] { return page.upgradeRunning == 0; }, kUpgradeWaitMs))
        << page.ItemText(kMessages);
    EXPECT_EQ(page.ItemText(kMessages),
              "Upgrading Part_1.1.0.0...\r\nSystem rebooting,Please wait...\r\nSystem reboot ok\r\n"
              "Part_1.1.0.0 upgrading complete\r\nFirmware upgrade Successfully\r\n");

    sim.Terminate();
    // Three blocks: the image, then the buffer's zero bytes behind it.
    Bytes expected = image;
    expected.resize(3 * 256, 0);
    EXPECT_EQ(FileBytes(saved / "firmware-part1.bin"), expected);
}

}  // namespace
}  // namespace mc::test
