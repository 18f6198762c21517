// The Download row's "Open": the operator chooses a .BIN file, the page checks it and, if it
// passes, keeps it as the EDID the next Download sends. A longer, valid EDID is offered in
// the 256 bytes the device takes, as a question.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "edid/edid_fit.h"
#include "edid/edid_ids.h"
#include "edid/edid_info.h"
#include "edid/edid_page.h"
#include "edid/listed_text.h"
#include "link/hex_log.h"
#include "platform/system_dialogs.h"

namespace mc {

using namespace edid;

namespace {

constexpr const char* kWrongFile = "Please select the correct EDID file!";
// A file the chooser named but that cannot be read: the loaded EDID stays.
constexpr const char* kUnreadableFile = "Cannot read the EDID file!";

std::string FitQuestion(const std::string& path, std::size_t length, const FittedEdid& fit) {
    const bool withCta = fit.bytes.size() > kBlockSize;
    return path + " holds an EDID of " + std::to_string(length) + " bytes; the device takes 256.\n\n" +
           Joined(FitLines(fit), "\n") + "\n\nTake its base block" + (withCta ? " and first CTA-861 block" : " alone") +
           ", leaving out " + JoinedAs(fit.leftOut, BlockName) + "?";
}

}  // namespace

void CEdidPage::OpenFile() {
    if (!ctx_.systemDialogs) return;
    const std::optional<std::string> path =
        ctx_.systemDialogs->ChooseOpenFile({"Open", "Binary file(*.BIN)|*.BIN||", "BIN"});
    if (path) TakeFile(*path);
}

// The sent log and the path's tooltip say which rule the file broke; the loaded EDID stays,
// and its summary stays in the tooltip below.
void CEdidPage::RefuseFile(const std::string& path, const std::string& reason, bool notice) {
    lastRefusal = "Not taken: " + path + ": " + reason;
    AppendLogText(*this, kSentLog, lastRefusal + "\r\n");
    SetItemTooltip(kPathEdit, fileDescription.empty() ? lastRefusal : lastRefusal + "\n\n" + fileDescription);
    if (notice) ShowTimedNotice(kWrongFile, kNoticeMs);
}

void CEdidPage::TakeFile(const std::string& path) {
    FileRead read = ReadEdidFile(path);
    if (read.outcome == ReadOutcome::Unreadable) return ShowTimedNotice(kUnreadableFile, kNoticeMs);
    if (read.outcome == ReadOutcome::WrongLength) return RefuseFile(path, WrongLengthReason(read.length), true);
    std::vector<std::uint8_t> content = std::move(read.content);
    if (content.size() > kImageSize) {
        const FittedEdid fit = FitEdid(content);
        if (fit.bytes.empty()) return RefuseFile(path, WrongLengthReason(content.size()) + ", and " + fit.problem, true);
        const bool taken = ctx_.systemDialogs && ctx_.systemDialogs->AskYesNo(FitQuestion(path, content.size(), fit));
        if (!taken) return RefuseFile(path, WrongLengthReason(content.size()) + "; not fitted", false);
        AppendLogText(*this, kSentLog, "Fitted " + path + " into " + std::to_string(fit.bytes.size()) +
                                           " bytes, leaving out " + JoinedAs(fit.leftOut, BlockName) + "\r\n");
        content = fit.bytes;
    }
    const FileCheck check = CheckEdidFile(content, edidImage);
    if (check.verdict != FileVerdict::Accepted)
        return RefuseFile(path, check.reason, check.verdict == FileVerdict::Rejected);

    const std::span<const std::uint8_t> taken(check.candidate.data(), check.edidSize);
    sentLog_.Write(taken);
    edidImage = check.candidate;
    edidSize = check.edidSize;
    filePath = path;
    lastRefusal.clear();
    SetItemText(kPathEdit, filePath);
    // What the file describes, so the operator can tell one file from another.
    const EdidInfo info = ReadEdidInfo(taken);
    fileDescription = Joined(SummaryLines(info), "\n");
    SetItemTooltip(kPathEdit, fileDescription);
    if (const std::string line = DescribeEdid(info); !line.empty()) AppendLogText(*this, kSentLog, line + "\r\n");
}

}  // namespace mc
