// The Download row's "Open": the operator chooses a .BIN file, the page checks it and, if it
// passes, keeps it as the EDID the next Download sends.

#include "app/dialog_boxes.h"
#include "edid/edid_ids.h"
#include "edid/edid_info.h"
#include "edid/edid_page.h"
#include "link/hex_log.h"
#include "platform/system_dialogs.h"

namespace mc {

using namespace edid;

namespace {

constexpr int kNoticeMs = 1500;
constexpr const char* kWrongFile = "Please select the correct EDID file!";
// A file the chooser named but that cannot be read: the loaded EDID stays.
constexpr const char* kUnreadableFile = "Cannot read the EDID file!";

}  // namespace

void CEdidPage::OpenFile() {
    if (!ctx_.systemDialogs) return;
    const std::optional<std::string> path =
        ctx_.systemDialogs->ChooseOpenFile({"Open", "Binary file(*.BIN)|*.BIN||", "BIN"});
    if (path) TakeFile(*path);
}

void CEdidPage::TakeFile(const std::string& path) {
    const FileRead read = ReadEdidFile(path);
    if (read.outcome == ReadOutcome::Unreadable) return ShowTimedNotice(kUnreadableFile, kNoticeMs);
    const FileCheck check = CheckEdidFile(read.content, edidImage);
    if (check.verdict == FileVerdict::Ignored) return;
    if (check.verdict == FileVerdict::Rejected) return ShowTimedNotice(kWrongFile, kNoticeMs);

    const std::span<const std::uint8_t> taken(check.candidate.data(), check.edidSize);
    sentLog_.Write(taken);
    edidImage = check.candidate;
    filePath = path;
    SetItemText(kPathEdit, filePath);
    // What the file describes, so the operator can tell one file from another.
    fileDescription = DescribeEdid(ReadEdidInfo(taken));
    SetItemTooltip(kPathEdit, fileDescription);
    if (!fileDescription.empty()) AppendLogText(*this, kSentLog, fileDescription + "\r\n");
}

}  // namespace mc
