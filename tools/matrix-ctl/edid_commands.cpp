// The EDID page's commands: Set, Copy and Download through its three rows, and the page's
// file check with what the taken file describes.

#include <filesystem>

#include "ctl_commands.h"
#include "edid/edid_file.h"
#include "edid/edid_ids.h"
#include "edid/edid_info.h"
#include "edid/edid_modes.h"

namespace mc::ctl {

namespace {

using namespace edid;

// The status refresh the page runs when shown; the rows work without it.
constexpr int kRefreshMs = 3000;
constexpr int kOperationMs = 60'000;
constexpr const char* kAllInputs = "All Inputs";

// "2" -> "IN2", "all" -> "All Inputs": the entries of the rows' input lists.
std::optional<std::string> InputEntry(const std::string& text) {
    if (text == "all") return kAllInputs;
    if (InputNumber(text)) return "IN" + text;
    return std::nullopt;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// MODE: the list's entry number 1 ... 16 or its text.
std::optional<int> ModeIndex(const std::string& text) {
    for (int i = 0; i < static_cast<int>(kModes.size()); ++i)
        if (text == std::to_string(i + 1) || text == Trimmed(kModes[static_cast<std::size_t>(i)].listEntry)) return i;
    return std::nullopt;
}

std::string CheckInputOption(const CtlArgs& args) {
    auto it = args.options.find("--input");
    if (it == args.options.end()) return "--input N|all is needed";
    return InputEntry(it->second) ? "" : "--input takes 1 ... 4 or all, not " + it->second;
}

// The tab chosen, and the inputs' states it reads when shown awaited, as an operator reads
// the lines before pressing: a row's query sent into that read's replies would lose its own.
bool ShowEdidPage(CCtlSession& session) {
    CEdidPage& page = session.Edid();
    const int lastLine = kFirstStatusLine + 3;
    if (session.State().activePage != kPageEdid && page.IsCreated()) page.SetItemText(lastLine, "");
    session.ShowTab(kTabEdid);
    session.Settle([&] { return !page.ItemText(lastLine).empty() && !page.Busy(); }, kRefreshMs);
    return !session.Ended();
}

// Presses a row's button once its lists are chosen; done on the page's success notice.
bool PressRow(CCtlSession& session, int buttonId, const std::string& success, CtlReport& report) {
    session.Edid().Click(buttonId);
    session.WaitFor([] { return false; }, kOperationMs);
    if (!session.NoticeWas(success)) return false;
    report.Line(success);
    return true;
}

void ChooseInput(CCtlSession& session, int listId, const CtlArgs& args, CtlReport& report) {
    const std::string& input = args.options.at("--input");
    ChooseListEntry(session.Edid(), listId, *InputEntry(input));
    report.Field("input", input);
}

std::string CheckSet(const CtlArgs& args) {
    if (!ModeIndex(Param(args, 0))) return "MODE is an entry 1 ... 16 of the mode list or its text, not " + Param(args, 0);
    return CheckInputOption(args);
}

bool RunSet(CCtlSession& session, const CtlArgs& args, CtlReport& report) {
    if (!ShowEdidPage(session)) return false;
    const int mode = *ModeIndex(Param(args, 0));
    session.Edid().SelectItem(kModeList, mode);
    ChooseInput(session, kSetInputList, args, report);
    report.Field("mode", Trimmed(kModes[static_cast<std::size_t>(mode)].listEntry));
    return PressRow(session, kSetButton, "Set successfully!", report);
}

std::string CheckCopy(const CtlArgs& args) {
    auto it = args.options.find("--output");
    if (it == args.options.end()) return "--output X is needed";
    if (!OutputNumber(it->second)) return "--output takes A ... D, not " + it->second;
    return CheckInputOption(args);
}

bool RunCopy(CCtlSession& session, const CtlArgs& args, CtlReport& report) {
    if (!ShowEdidPage(session)) return false;
    const std::string output = OutputLetter(*OutputNumber(args.options.at("--output")));
    ChooseListEntry(session.Edid(), kCopyOutputList, "HDMI OUT " + output);
    ChooseInput(session, kCopyInputList, args, report);
    report.Field("output", output);
    return PressRow(session, kCopyButton, "Copy successfully!", report);
}

// The Download row's Open with FILE as the chooser's answer; false when the page did not
// take the file (its notice says why, or it silently left it).
bool TakeFile(CCtlSession& session, const std::string& file) {
    CEdidPage& page = session.Edid();
    const std::string path = std::filesystem::absolute(file).string();
    session.Dialogs().AnswerWith(path);
    page.Click(kOpenButton);
    if (session.Ended()) return false;
    if (page.FilePath() == path) return true;
    session.Fail("the EDID page leaves this file: it has more than one extension block");
    return false;
}

std::string CheckDownload(const CtlArgs& args) {
    const std::string problem = CheckFileParam(args);
    return problem.empty() ? CheckInputOption(args) : problem;
}

bool RunDownload(CCtlSession& session, const CtlArgs& args, CtlReport& report) {
    if (!ShowEdidPage(session)) return false;
    if (!TakeFile(session, Param(args, 0))) return false;
    ChooseInput(session, kDownloadInputList, args, report);
    report.Field("file", Param(args, 0));
    return PressRow(session, kDownloadButton, "Download successfully!", report);
}

std::string Hex2(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

bool RunInfo(CCtlSession& session, const CtlArgs& args, CtlReport& report) {
    CEdidPage& page = session.Edid();
    page.Create(page.PageTemplate());  // the page's file check needs no link
    if (!TakeFile(session, Param(args, 0))) return false;

    const std::size_t size = std::filesystem::file_size(page.FilePath()) == kImageSize ? kImageSize : kBlockSize;
    const std::span<const std::uint8_t> taken(page.Image().data(), size);
    const EdidInfo info = ReadEdidInfo(taken);
    report.Line("File: " + page.FilePath() + " (" + std::to_string(size) + " bytes)");
    report.Field("file", page.FilePath());
    report.Field("size", static_cast<int>(size));
    report.Line("Manufacturer: " + info.manufacturer);
    report.Field("manufacturer", info.manufacturer);
    report.Line("Product: " + info.productName);
    report.Field("product", info.productName);
    std::string mode;
    if (info.preferredMode) {
        const PreferredMode& m = *info.preferredMode;
        char text[64];
        std::snprintf(text, sizeof text, "%dx%d%s @ %.2f Hz", m.width, m.height, m.interlaced ? "i" : "",
                      m.refreshHz);
        mode = text;
    }
    report.Line("Preferred mode: " + mode);
    report.Field("preferred_mode", mode);
    std::string sums = "[";
    for (std::size_t block = 0; block * kBlockSize < size; ++block) {
        int sum = 0;
        for (std::size_t i = 0; i < kBlockSize; ++i) sum += taken[block * kBlockSize + i];
        const int checksum = taken[block * kBlockSize + kBlockSize - 1];
        const bool valid = sum % 256 == 0;
        report.Line("Block " + std::to_string(block) + ": checksum " + Hex2(checksum) + ", sum " +
                    (valid ? "valid" : "wrong"));
        sums += (block ? ", " : "") + std::string("{\"block\": ") + std::to_string(block) + ", \"checksum\": " +
                JsonString(Hex2(checksum)) + ", \"valid\": " + (valid ? "true" : "false") + "}";
    }
    report.Raw("blocks", sums + "]");
    return true;
}

const CommandRow kRows[] = {
    {{"edid", "set"}, {"MODE"}, {"--input"}, "MODE --input N|all",
     "Sets one of the switcher's built-in EDIDs on input N or on all inputs (the EDID page's Set\n"
     "row). MODE is the mode list's entry: its number 1 ... 16 or its text, e.g. \"1080p,Dolby/DTS 5.1\".",
     true, 70, CheckSet, RunSet},
    {{"edid", "copy"}, {}, {"--output", "--input"}, "--output X --input N|all",
     "Copies the EDID of the display on output X to input N or to all inputs (the Copy row).", true, 70, CheckCopy,
     RunCopy},
    {{"edid", "download"}, {"FILE"}, {"--input"}, "FILE --input N|all",
     "Sends the EDID in FILE (128 or 256 bytes) to input N or to all inputs (the Download row).", true, 70,
     CheckDownload, RunDownload},
    {{"edid", "info"}, {"FILE"}, {}, "FILE",
     "Checks FILE as the EDID page checks a file it opens and tells what it describes: the\n"
     "manufacturer id, the product name, the preferred mode and the sum of each block. Exit status\n"
     "1 for a file the page would refuse. Needs no switcher.",
     false, 10, CheckFileParam, RunInfo},
};

}  // namespace

std::span<const CommandRow> EdidCommands() { return kRows; }

}  // namespace mc::ctl
