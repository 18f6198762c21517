// The link goes away in the middle of an upgrade, the program's pages and main window on real
// links against matrix-sim as a separate process: the TCP peer closes the connection, the
// simulator is killed and at once started again on the same address, or the serial device
// is removed (its pseudo-terminal closes). The upgrade ends in its failure line with nothing
// left open or busy, and once the device is there again a new upgrade gets through.
// A block acknowledgement lost on a serial pseudo-terminal: the page's retry sends the
// block's command and the block back to back, and the upgrade gets through.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "support/sim_process.h"
#include "firmware/firmware_ids.h"
#include "firmware/packed_firmware.h"
#include "general/general_ids.h"
#include "link/app_state.h"
#include "testing/trace.h"
#include "support/real_links.h"

namespace mc::test::upgrade_link_fault {
namespace {

using namespace mc::firmware;
namespace fs = std::filesystem;

constexpr int kWaitMs = 3000;
// A block unanswered: its retry after 7 s, the give-up 8 s later, then the notice.
constexpr int kFailureMs = 20'000;
constexpr int kUpgradeMs = 15'000;
constexpr std::size_t kImageSize = 20 * 256 - 100;
constexpr const char* kSucceeded =
    "Upgrading Part_1.1.0.0...\r\nSystem rebooting,Please wait...\r\nSystem reboot ok\r\n"
    "Part_1.1.0.0 upgrading complete\r\nFirmware upgrade Successfully\r\n";

struct LinkFault {
    const char* name;
    bool serial;
    std::vector<std::string> firstSimFaults;
    bool peerClosesByItself = false;  // else the test ends the simulator at 30 %
    bool backAtOnce = false;          // started again while the upgrade still runs
};

// The first frames of a connection are the page's three device queries and the part's start
// and two prepare steps; the peer closes at the sixth data command of 20.
const LinkFault kFaults[] = {
    {"TcpPeerCloses", false, {"--drop-tcp-after-frames", "12"}, true, false},
    {"SimulatorRestarted", false, {}, false, true},
    {"SerialDeviceRemoved", true, {}, false, false},
};

void PrintTo(const LinkFault& fault, std::ostream* out) { *out << fault.name; }
std::string NameOf(const ::testing::TestParamInfo<LinkFault>& info) { return info.param.name; }

class UpgradeLinkFault : public ::testing::TestWithParam<LinkFault> {
protected:
    UpgradeLinkFault() {
        ::setenv("MATRIX_PORT_MAP", dir.Path().c_str(), 1);
        links.loop.SetTrace(&trace);
        if (!GetParam().serial) links.TcpLinkTo(ip);
        links.OpenMainWindow();
    }
    ~UpgradeLinkFault() override {
        program.main.Close();
        sim.reset();
        links.loop.SetTrace(nullptr);
        ::unsetenv("MATRIX_PORT_MAP");
    }

    // A simulator of its own each time: a new process, its output read afresh.
    bool StartSim(const std::vector<std::string>& faults = {}) {
        std::vector<std::string> args{"--tcp", ip + ":8000", "--udp-bind", ip, "--save-firmware", saved.string(),
                                      "--reboot-frames", "0"};
        if (GetParam().serial) args.insert(args.end(), {"--com", "1", "--line-rate", "0"});
        args.insert(args.end(), faults.begin(), faults.end());
        sim = std::make_unique<SimProcess>();
        return sim->Start(args, dir.Path());
    }

    // Connected as the operator does (Connect on the General page for serial), the FW
    // Upgrade tab shown and the device's description read anew.
    bool ShowFirmwareTab() {
        links.ShowTab(kTabGeneral);
        if (GetParam().serial) {
            links.loop.RunUntil([] { return false; }, 300);  // the port listing finds COM1
            program.general.Click(general::kSerialConnect);
            if (links.state.comOpen != 1) return false;
        }
        // Emptied, so that the description shown next is the one read now.
        CFirmwarePage& fw = program.firmware;
        if (fw.IsCreated()) fw.SetItemText(kStatusLine, "");
        links.ShowTab(kTabFirmware);
        return links.loop.RunUntil([&] { return !fw.ItemText(kStatusLine).empty(); }, kWaitMs);
    }

    std::vector<std::int64_t> BusyPosts() const {
        std::vector<std::int64_t> values;
        for (const TraceEvent& e : trace.Of(TraceKind::PageBusy)) values.push_back(e.value);
        return values;
    }

    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    const fs::path saved = fs::path(dir.Path()) / "saved";
    std::unique_ptr<SimProcess> sim;
    RealLinks links;
    Trace trace{links.loop};
    Program& program = links.program;
};

TEST_P(UpgradeLinkFault, TheUpgradeFailsWithNothingStuckAndTheNextOneSucceeds) {
    const LinkFault& fault = GetParam();
    CFirmwarePage& fw = program.firmware;
    const Bytes image = MainImage(kImageSize);
    ASSERT_TRUE(PackMainImage(dir.Path(), image, "upgrade.fw"));
    ASSERT_TRUE(StartSim(fault.firstSimFaults)) << sim->Output();
    ASSERT_TRUE(ShowFirmwareTab());
    links.dialogs.AnswerWithFile((fs::path(dir.Path()) / "upgrade.fw").string());
    fw.Click(kOpenButton);
    ASSERT_FALSE(fw.ItemText(kFilePath).empty());

    trace.Clear();
    fw.Click(kUpgradeButton);
    if (!fault.peerClosesByItself) {
        ASSERT_TRUE(links.loop.RunUntil([&] { return fw.progressPos >= static_cast<int>(kImageSize * 3 / 10); }, kUpgradeMs));
        sim->Terminate();
        if (fault.backAtOnce) {
            ASSERT_TRUE(StartSim()) << sim->Output();
        }
    }
    if (fault.serial) {
        ASSERT_TRUE(links.loop.RunUntil([&] { return links.state.comOpen == 0; }, kWaitMs)) << "the broken port is noticed";
        EXPECT_EQ(program.general.ItemText(general::kSerialConnect), "Connect");
    }
    ASSERT_TRUE(links.loop.RunUntil([&] { return fw.upgradeRunning == 0 && links.state.noticeShown == 0; }, kFailureMs))
        << fw.ItemText(kMessages);
    EXPECT_GT(fw.progressPos, 0);
    EXPECT_LT(fw.progressPos, static_cast<int>(kImageSize)) << "it broke off in the middle";
    EXPECT_EQ(fw.ItemText(kMessages), "Upgrading Part_1.1.0.0...\r\nUpgrading Part_1.1.0.0 failed\r\n");
    const std::vector<TraceEvent> notices = trace.Of(TraceKind::NoticeOpened);
    ASSERT_EQ(notices.size(), 1u) << trace.Dump();
    EXPECT_EQ(notices[0].text, "Time out!");
    EXPECT_TRUE(fw.Item(kUpgradeButton).enabled);
    EXPECT_FALSE(fw.BlocksPageChange());
    EXPECT_EQ(links.state.waitShown, 0);
    EXPECT_EQ(BusyPosts(), std::vector<std::int64_t>{0});

    // The device is there again: the operator connects anew and upgrades.
    if (!fault.backAtOnce) {
        sim->Terminate();
        ASSERT_TRUE(StartSim()) << sim->Output();
    }
    ASSERT_TRUE(ShowFirmwareTab());
    fw.Click(kMessagesClear);
    fw.Click(kUpgradeButton);
    ASSERT_TRUE(links.loop.RunUntil([&] { return fw.upgradeRunning == 0; }, kUpgradeMs)) << fw.ItemText(kMessages);
    EXPECT_EQ(fw.ItemText(kMessages), kSucceeded);
    sim->Terminate();
    EXPECT_EQ(FileBytes(saved / "firmware-part1.bin"), Part1AsKept(image));
}

INSTANTIATE_TEST_SUITE_P(Faults, UpgradeLinkFault, ::testing::ValuesIn(kFaults), NameOf);

class UpgradeRecovers : public UpgradeLinkFault {};

TEST_P(UpgradeRecovers, AnUpgradeOverASerialPtySurvivesADroppedBlockAcknowledgement) {
    CFirmwarePage& fw = program.firmware;
    const Bytes image = MainImage(3 * 256 - 10);
    ASSERT_TRUE(PackMainImage(dir.Path(), image, "upgrade.fw"));
    ASSERT_TRUE(StartSim(GetParam().firstSimFaults)) << sim->Output();
    ASSERT_TRUE(ShowFirmwareTab());
    links.dialogs.AnswerWithFile((fs::path(dir.Path()) / "upgrade.fw").string());
    fw.Click(kOpenButton);
    fw.Click(kUpgradeButton);
    // The retry comes 7 s after the block, the device's restart wait 3 s after the last one.
    ASSERT_TRUE(links.loop.RunUntil([&] { return fw.upgradeRunning == 0; }, kFailureMs)) << fw.ItemText(kMessages);
    EXPECT_EQ(fw.ItemText(kMessages), kSucceeded);
    sim->Terminate();
    // The device keeps every block it received: the second one twice.
    Bytes kept = Part1AsKept(image);
    const Bytes second(kept.begin() + 256, kept.begin() + 2 * 256);
    kept.insert(kept.begin() + 2 * 256, second.begin(), second.end());
    EXPECT_EQ(FileBytes(saved / "firmware-part1.bin"), kept);
}

const LinkFault kRecoveries[] = {
    {.name = "SerialBlockAcknowledgementDropped", .serial = true, .firstSimFaults = {"--drop-block-ack", "2"}}};

INSTANTIATE_TEST_SUITE_P(Faults, UpgradeRecovers, ::testing::ValuesIn(kRecoveries), NameOf);

}  // namespace
}  // namespace mc::test::upgrade_link_fault
