// The FW Upgrade page's command: the file opened on the page, Upgrade pressed, the page's
// Messages box read for the outcome; on a terminal a progress line follows the page's bar.

#include <algorithm>
#include <filesystem>

#include "ctl_commands.h"
#include "firmware/firmware_ids.h"
#include "firmware/page_texts.h"

namespace mc::ctl {

namespace {

using namespace firmware;

// The identity query the page sends when shown; the upgrade does not need its answer.
constexpr int kIdentityMs = 3000;
// Four parts of up to 200,000 bytes in acknowledged blocks, and the device's restarts.
constexpr int kUpgradeMs = 600'000;

// The page's bar as a share of its range, 0 ... 100: the bar runs past its range at a part's
// last block and starts again at the next part.
int ProgressPercent(const Control& bar) {
    const int span = bar.rangeMax - bar.rangeMin;
    return span > 0 ? std::clamp((bar.position - bar.rangeMin) * 100 / span, 0, 100) : 0;
}

bool RunUpgrade(Driver& session, const CtlArgs& args, CtlReport& report) {
    CFirmwarePage& page = session.Firmware();
    if (!session.ShowTab(kTabFirmware)) return false;
    session.Settle([&] { return !page.ItemText(kStatusLine).empty(); }, kIdentityMs);
    if (session.Ended()) return false;

    const std::string path = std::filesystem::absolute(Param(args, 0)).string();
    session.Dialogs().AnswerWith(path);
    page.Click(kOpenButton);
    // A file the upgrade could not carry whole: the page's notice, with the reason.
    if (!page.FileRefusal().empty()) session.SetStep(page.FileRefusal());
    if (session.Ended()) return false;
    if (page.ItemText(kFilePath) != path) {
        session.Fail(OutcomeKind::Refused, "the FW Upgrade page takes files ending in \".fw\" or \".BIN\"");
        return false;
    }

    std::FILE* progress = report.Progress();
    int shown = -1;
    page.Click(kUpgradeButton);
    const bool ended = session.WaitFor(
        [&] {
            // The line never goes back: a new part's bar starting again is no step back.
            if (progress && ProgressPercent(page.Item(kProgress)) > shown) {
                shown = ProgressPercent(page.Item(kProgress));
                std::fprintf(progress, "\rupgrading: %3d %%", shown);
                std::fflush(progress);
            }
            return page.upgradeRunning == 0;
        },
        kUpgradeMs);
    if (progress) std::fputs("\n", progress);
    const std::string& messages = page.ItemText(kMessages);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = messages.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(messages.substr(start, end - start));
    // The Messages line that names the part which failed, "Upgrading Part_1.1.0.0 failed",
    // is told with the notice.
    for (const std::string& line : lines)
        if (line.ends_with(" failed")) session.SetStep(line);
    if (!ended) return false;
    if (messages.find(kUpgradeSucceeded) == std::string::npos) {
        const auto& boxes = session.Dialogs().messages;
        session.Fail(OutcomeKind::Refused, boxes.empty() ? "the firmware upgrade did not complete" : boxes.front());
        return false;
    }
    for (const std::string& line : lines) report.Line(line);
    report.Field("file", Param(args, 0));
    report.Field("device", page.ItemText(kStatusLine));
    return true;
}

const CommandRow kRows[] = {
    {{"firmware", "upgrade"}, {"FILE"}, {}, "FILE",
     "Writes the firmware in FILE (\".fw\" or \".BIN\") into the switcher, as the FW Upgrade page's\n"
     "Upgrade does, and prints the page's messages; on a terminal a progress line follows.",
     true, 660, CheckFileParam, RunUpgrade},
};

}  // namespace

std::span<const CommandRow> FirmwareCommands() { return kRows; }

}  // namespace mc::ctl
