// The FW Upgrade page as a person uses it against matrix-sim over either link: a file made by
// matrix-fwpack, chosen in the file chooser, is upgraded with the progress bar moving and the
// success line shown, and the simulator keeps every block sent (a file a few blocks past the
// device's first 64 KiB bank, and the 200,000-byte largest one, a long test); a device that
// never comes back from its restart ends the upgrade in its failure line with Upgrade enabled
// again (long).

#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/file_chooser.h"
#include "e2e/program_under_test.h"
#include "firmware/firmware_ids.h"
#include "firmware/packed_firmware.h"

namespace mc::test::firmware_view_end_to_end {
namespace {

using namespace mc::firmware;
namespace fs = std::filesystem;

// Three blocks past the first 64 KiB bank: the blocks of numbers 241..255 of the bank are
// counted, not sent, so 244 blocks go.
constexpr std::size_t kPastFirstBankFile = 65'536 + 3 * 256;
constexpr std::size_t kLargestFile = 200'000;

// The page's own 100 ms before each block: about 25 s and 77 s on either link. The serial line
// runs unpaced: at matrix-sim's 19200 bit/s every byte would add to those waits and take the
// largest run to some 187 s, past the suite's time-out (the paced upgrade is a benchmark).
constexpr int kPastFirstBankUpgradeMs = 45'000;
constexpr int kLargestUpgradeMs = 110'000;

std::vector<std::string> UnpacedLine(Link link) {
    return link == Link::Serial ? std::vector<std::string>{"--line-rate", "0"} : std::vector<std::string>{};
}

// Eight device queries 3 s apart after the restart, then the give-up.
constexpr int kRebootGiveUpMs = 30'000;

// Runs the Qt event loop until `done` holds, at most `timeoutMs`. QTest::qWaitFor sleeps up to
// 10 ms between its passes, which would hold back every step of the upgrade's 100 ms pacing;
// an event loop of its own wakes for each timer and socket event at once.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop events;
    QTimer check, deadline;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) events.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &events, &QEventLoop::quit);
    check.start(20);
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    events.exec();
    return done();
}

QStringList MessageLines(ProgramUnderTest& p) {
    auto* messages = qobject_cast<QPlainTextEdit*>(p.Widget(kTabFirmware, kMessages));
    return messages ? messages->toPlainText().remove('\r').split('\n', Qt::SkipEmptyParts) : QStringList{};
}

QProgressBar* ProgressBar(ProgramUnderTest& p) { return qobject_cast<QProgressBar*>(p.Widget(kTabFirmware, kProgress)); }

// Connected, the FW Upgrade tab shown with the device's description, and the file
// `path` chosen through the open button and shown on the page.
void OpenFirmwareTab(ProgramUnderTest& p, const fs::path& file) {
    ASSERT_TRUE(p.Connect());
    p.ShowTab(kTabFirmware);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TextOf(p.Widget(kTabFirmware, kStatusLine)).contains("Version"); }, kWaitMs));
    AnswerChooser(file.string());
    p.Click(p.Widget(kTabFirmware, kOpenButton));
    auto* path = qobject_cast<QLineEdit*>(p.Widget(kTabFirmware, kFilePath));
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return path->text().toStdString() == file.string(); }, kWaitMs));
}

// The bar's positions as sampled while the upgrade runs.
class ProgressSamples {
public:
    explicit ProgressSamples(QProgressBar& bar) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &bar] {
            if (values.empty() || values.back() != bar.value()) values.push_back(bar.value());
        });
        timer_.start(20);
    }
    std::vector<int> values;

private:
    QTimer timer_;
};

class FirmwareViewEndToEnd : public ::testing::TestWithParam<Link> {};

// A file of `fileSize` bytes upgraded within `upgradeMs`: the success line, the bar's climb,
// and every block kept by the simulator.
void UpgradeKeepsEveryBlock(Link link, std::size_t fileSize, int upgradeMs) {
    TempDir files;
    const fs::path saved = fs::path(files.Path()) / "saved";
    const Bytes image = MainImage(fileSize - 2);  // behind the two-byte section marker
    ASSERT_TRUE(PackMainImage(files.Path(), image, "upgrade.fw"));
    const fs::path file = fs::path(files.Path()) / "upgrade.fw";
    ASSERT_EQ(fs::file_size(file), fileSize);

    std::vector<std::string> simArgs{"--save-firmware", saved.string(), "--reboot-frames", "0"};
    for (const std::string& arg : UnpacedLine(link)) simArgs.push_back(arg);
    ProgramUnderTest p(simArgs, link);
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_NO_FATAL_FAILURE(OpenFirmwareTab(p, file));

    QProgressBar* bar = ProgressBar(p);
    QWidget* upgrade = p.Widget(kTabFirmware, kUpgradeButton);
    ASSERT_TRUE(bar && upgrade);
    ProgressSamples progress(*bar);
    Watch disabledWhileRunning([&] { return !upgrade->isEnabled(); });
    p.Click(upgrade);
    ASSERT_TRUE(RunUntil([&] { return MessageLines(p).contains("Firmware upgrade Successfully"); }, upgradeMs))
        << MessageLines(p).join('|').toStdString();

    EXPECT_EQ(MessageLines(p), (QStringList{"Upgrading Part_1.1.0.0...", "System rebooting,Please wait...",
                                            "System reboot ok", "Part_1.1.0.0 upgrading complete",
                                            "Firmware upgrade Successfully"}));
    EXPECT_TRUE(disabledWhileRunning.seen);
    EXPECT_TRUE(upgrade->isEnabled());
    EXPECT_EQ(bar->maximum(), static_cast<int>(image.size()));
    // The bar climbs through the part to its end and goes back to the start once it is done.
    EXPECT_EQ(bar->value(), 0);
    std::vector<int> climb = progress.values;
    while (!climb.empty() && climb.back() == 0) climb.pop_back();
    ASSERT_GE(climb.size(), 10u);
    EXPECT_TRUE(std::is_sorted(climb.begin(), climb.end()));
    EXPECT_GT(climb.back(), bar->maximum() * 99 / 100);
    EXPECT_EQ(p.state.noticeShown, 0);

    p.sim.Terminate();
    EXPECT_EQ(FileBytes(saved / "firmware-part1.bin"), Part1AsKept(image));
}

TEST_P(FirmwareViewEndToEnd, UpgradesAFilePastTheFirstBankAndTheSimulatorKeepsEveryBlockSent) {
    UpgradeKeepsEveryBlock(GetParam(), kPastFirstBankFile, kPastFirstBankUpgradeMs);
}

TEST_P(FirmwareViewEndToEnd, UpgradesTheLargestFileAndTheSimulatorKeepsEveryBlockSent) {
    UpgradeKeepsEveryBlock(GetParam(), kLargestFile, kLargestUpgradeMs);
}

TEST_P(FirmwareViewEndToEnd, ADeviceThatNeverComesBackFromItsRestartEndsInTheFailureLine) {
    TempDir files;
    ASSERT_TRUE(PackMainImage(files.Path(), MainImage(600), "small.fw"));
    ProgramUnderTest p({"--never-back-from-reboot"}, GetParam());
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_NO_FATAL_FAILURE(OpenFirmwareTab(p, fs::path(files.Path()) / "small.fw"));

    NoticeWatch timedOut(p.boxes, "Time out!");
    QWidget* upgrade = p.Widget(kTabFirmware, kUpgradeButton);
    p.Click(upgrade);
    ASSERT_TRUE(QTest::qWaitFor([&] { return timedOut.seen && p.state.noticeShown == 0; }, kRebootGiveUpMs))
        << MessageLines(p).join('|').toStdString();
    EXPECT_EQ(MessageLines(p), (QStringList{"Upgrading Part_1.1.0.0...", "System rebooting,Please wait...",
                                            "Write to Part_1.1.0.0 failed"}));
    EXPECT_TRUE(upgrade->isEnabled());
    EXPECT_EQ(p.firmware.upgradeRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(Links, FirmwareViewEndToEnd, ::testing::ValuesIn(kLinks), LinkParamName);

}  // namespace
}  // namespace mc::test::firmware_view_end_to_end
