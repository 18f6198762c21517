// The EDID page's commands: Set, Copy and Download through its three rows, and the page's
// file check with what the taken file describes.

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <fstream>

#include "ctl_commands.h"
#include "edid/edid_file.h"
#include "edid/edid_fit.h"
#include "edid/edid_ids.h"
#include "edid/edid_info.h"
#include "edid/edid_modes.h"

namespace mc::ctl {

namespace {

using namespace edid;

// The status refresh the page runs when shown; the rows work without it.
constexpr int kRefreshMs = 3000;
// The longest PressRow waits for a notice; RunUntil shortens it to what is left of the command's
// own deadline.
constexpr int kOperationMs = 60'000;
constexpr const char* kAllInputs = "All Inputs";

// "2" -> "IN2", "all" -> "All Inputs": the entries of the rows' input lists.
std::optional<std::string> InputEntry(const std::string& text) {
    // ChooseListEntry compares whole strings, so the text returned here has to match the list's
    // entry exactly.
    if (text == "all") return kAllInputs;
    if (InputNumber(text)) return "IN" + text;
    return std::nullopt;
}

// Only trailing spaces go, so that a padded list entry equals what a user types; leading ones
// stay.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// MODE: the list's entry number 1 ... 16 or its text.
std::optional<int> ModeIndex(const std::string& text) {
    // The result counts from 0: "1" gives 0 and "16" gives 15. The number is compared as text, so
    // "01" matches no entry by number.
    for (int i = 0; i < static_cast<int>(kModes.size()); ++i)
        if (text == std::to_string(i + 1) || text == Trimmed(kModes[static_cast<std::size_t>(i)].listEntry)) return i;
    return std::nullopt;
}

// An empty string means the option is good; anything else is the message for the user. ChooseInput
// relies on this having passed, as it reads the option without testing it again.
std::string CheckInputOption(const CtlArgs& args) {
    auto it = args.options.find("--input");
    if (it == args.options.end()) return "--input N|all is needed";
    return InputEntry(it->second) ? "" : "--input takes 1 ... 4 or all, not " + it->second;
}

// The tab chosen, and the inputs' states it reads when shown awaited, as an operator reads
// the lines before pressing: a row's query sent into that read's replies would lose its own.
bool ShowEdidPage(Driver& session) {
    CEdidPage& page = session.Edid();
    const int lastLine = kFirstStatusLine + 3;
    if (session.State().activePage != kPageEdid && page.IsCreated()) page.SetItemText(lastLine, "");
    if (!session.ShowTab(kTabEdid)) return false;
    session.Settle([&] { return !page.ItemText(lastLine).empty() && !page.Busy(); }, kRefreshMs);
    return !session.Ended();
}

// Presses a row's button once its lists are chosen; done on the page's success notice.
bool PressRow(Driver& session, int buttonId, const std::string& success, CtlReport& report) {
    session.Edid().Click(buttonId);
    session.WaitFor([] { return false; }, kOperationMs);
    if (!session.SucceededWith(success)) return false;
    report.Line(success);
    return true;
}

void ChooseInput(Driver& session, int listId, const CtlArgs& args, CtlReport& report) {
    const std::string& input = args.options.at("--input");
    ChooseListEntry(session.Edid(), listId, *InputEntry(input));
    report.Field("input", input);
}

std::string CheckSet(const CtlArgs& args) {
    // The same lookup is repeated in RunSet, which uses its result without a test.
    if (!ModeIndex(Param(args, 0))) return "MODE is an entry 1 ... 16 of the mode list or its text, not " + Param(args, 0);
    return CheckInputOption(args);
}

bool RunSet(Driver& session, const CtlArgs& args, CtlReport& report) {
    if (!ShowEdidPage(session)) return false;
    const int mode = *ModeIndex(Param(args, 0));
    session.Edid().SelectItem(kModeList, mode);
    ChooseInput(session, kSetInputList, args, report);
    report.Field("mode", Trimmed(kModes[static_cast<std::size_t>(mode)].listEntry));
    return PressRow(session, kSetButton, "Set successfully!", report);
}

// --output is checked before --input, so with both missing the user is told of --output first.
std::string CheckCopy(const CtlArgs& args) {
    auto it = args.options.find("--output");
    if (it == args.options.end()) return "--output X is needed";
    if (!OutputNumber(it->second)) return "--output takes A ... D, not " + it->second;
    return CheckInputOption(args);
}

bool RunCopy(Driver& session, const CtlArgs& args, CtlReport& report) {
    if (!ShowEdidPage(session)) return false;
    const std::string output = OutputLetter(*OutputNumber(args.options.at("--output")));
    ChooseListEntry(session.Edid(), kCopyOutputList, "HDMI OUT " + output);
    ChooseInput(session, kCopyInputList, args, report);
    report.Field("output", output);
    return PressRow(session, kCopyButton, "Copy successfully!", report);
}

// The Download row's Open with FILE as the chooser's answer; false when the page did not
// take the file (its notice says why, or it silently left it).
bool TakeFile(Driver& session, const std::string& file) {
    CEdidPage& page = session.Edid();
    const std::string path = std::filesystem::absolute(file).string();
    session.Dialogs().AnswerWith(path);
    page.Click(kOpenButton);
    if (session.Ended()) return false;
    if (page.FilePath() == path) return true;
    session.Fail(OutcomeKind::Refused, "the EDID page leaves this file (" + page.LastRefusal() + ")");
    return false;
}

std::string CheckDownload(const CtlArgs& args) {
    const std::string problem = CheckFileParam(args);
    // The option is looked at only when FILE itself raises no problem, so one message is given at
    // a time.
    return problem.empty() ? CheckInputOption(args) : problem;
}

bool RunDownload(Driver& session, const CtlArgs& args, CtlReport& report) {
    if (!ShowEdidPage(session)) return false;
    if (!TakeFile(session, Param(args, 0))) return false;
    ChooseInput(session, kDownloadInputList, args, report);
    report.Field("file", Param(args, 0));
    return PressRow(session, kDownloadButton, "Download successfully!", report);
}

// The mask keeps the value to two digits, which with the terminator fit the buffer: 10 gives "0A".
std::string Hex2(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string JsonArray(const std::vector<std::string>& items) {
    std::string json = "[";
    // A length above 1 means that an item already follows the bracket, so a comma is due. An empty
    // list gives "[]".
    for (const std::string& item : items) json += (json.size() > 1 ? ", " : "") + JsonString(item);
    return json + "]";
}

std::vector<std::string> ModeTexts(const std::vector<VideoMode>& modes) {
    std::vector<std::string> texts;
    for (const VideoMode& m : modes) texts.push_back(ModeText(m));
    return texts;
}

// A missing mode becomes empty text, so its key stays in the report.
std::string OptionalMode(const std::optional<VideoMode>& mode) { return mode ? ModeText(*mode) : ""; }

// FILE as a freshly opened EDID page checks it: the device's rules over an empty image. The
// failure keeps the page's notice and says which rule the file broke.
std::optional<FileCheck> CheckedFile(Driver& session, const std::string& path) {
    const FileRead read = ReadEdidFile(path);
    if (read.outcome == ReadOutcome::Unreadable) {
        session.Fail(OutcomeKind::Refused, "Cannot read the EDID file!");
        return std::nullopt;
    }
    FileCheck check = CheckEdidFile(read.content, EdidImage{});
    if (read.outcome == ReadOutcome::WrongLength || read.content.size() > kImageSize)
        check.reason = WrongLengthReason(read.length) + (read.content.empty() ? "" : "; 'matrix-ctl edid fit' makes the 256 bytes it takes");
    if (check.verdict == FileVerdict::Accepted) return check;
    session.Fail(OutcomeKind::Refused, check.verdict == FileVerdict::Ignored ? "the EDID page leaves this file: " + check.reason
                                                       : "Please select the correct EDID file!: " + check.reason);
    return std::nullopt;
}

void ReportSummary(const EdidInfo& info, CtlReport& report) {
    for (const std::string& line : SummaryLines(info)) report.Line(line);
    report.Field("manufacturer", info.manufacturer);
    report.Field("product", info.productName);
    report.Field("version", info.version);
    report.Raw("extensions", JsonArray(info.extensionTypes));
    report.Field("preferred_mode", OptionalMode(info.preferredMode));
    // This key is left out when there is no preferred mode, whereas preferred_mode is then
    // reported as empty text.
    if (info.preferredMode) report.Raw("preferred_refresh_hz", std::to_string(info.preferredMode->refreshHz));
    report.Field("native_mode", OptionalMode(info.nativeMode));
    report.Raw("largest_modes", JsonArray(ModeTexts(info.largestModes)));
    report.Field("uhd_at_60", info.uhdAt60);
    report.Field("max_tmds_mhz", info.maxTmdsMHz);
    report.Field("hdmi", info.hdmi);
    report.Field("hdmi2", info.hdmi2);
    report.Raw("ycbcr420_modes", JsonArray(ModeTexts(info.ycbcr420Modes)));
    report.Raw("hdr", JsonArray(info.hdrTransfers));
    // Built by hand because JsonArray makes arrays of strings only, and each entry here is an
    // object with a name and a channel count.
    std::string audio = "[";
    for (const AudioFormat& a : info.audio)
        audio += (audio.size() > 1 ? ", " : "") + std::string("{\"format\": ") + JsonString(a.name) +
                 ", \"channels\": " + std::to_string(a.channels) + "}";
    report.Raw("audio", audio + "]");
    report.Field("cec_address", info.cecAddress);
}

bool RunInfo(Driver& session, const CtlArgs& args, CtlReport& report) {
    const std::string path = std::filesystem::absolute(Param(args, 0)).string();
    const std::optional<FileCheck> check = CheckedFile(session, path);
    if (!check) return false;
    const std::size_t size = check->edidSize;
    const std::span<const std::uint8_t> taken(check->candidate.data(), size);
    report.Line("File: " + path + " (" + std::to_string(size) + " bytes)");
    report.Field("file", path);
    report.Field("size", static_cast<int>(size));
    ReportSummary(ReadEdidInfo(taken), report);
    std::string sums = "[";
    for (std::size_t block = 0; block * kBlockSize < size; ++block) {
        const int checksum = taken[block * kBlockSize + kChecksumOffset];
        const bool valid = BlockSumsToZero(taken.subspan(block * kBlockSize, kBlockSize));
        report.Line("Block " + std::to_string(block) + ": checksum " + Hex2(checksum) + ", sum " +
                    (valid ? "valid" : "wrong"));
        sums += (block ? ", " : "") + std::string("{\"block\": ") + std::to_string(block) + ", \"checksum\": " +
                JsonString(Hex2(checksum)) + ", \"valid\": " + (valid ? "true" : "false") + "}";
    }
    report.Raw("blocks", sums + "]");
    return true;
}

// Only empty names are caught here; whether IN can be read or OUT written shows when RunFit tries.
std::string CheckFitParams(const CtlArgs& args) {
    if (Param(args, 0).empty()) return "IN is empty: name the EDID to fit";
    return Param(args, 1).empty() ? "OUT is empty: name the file to write" : "";
}

bool RunFit(Driver& session, const CtlArgs& args, CtlReport& report) {
    const FileRead read = ReadEdidFile(Param(args, 0));
    if (read.outcome != ReadOutcome::Read) {
        session.Fail(OutcomeKind::Refused, read.outcome == ReadOutcome::WrongLength
                         ? Param(args, 0) + ": " + WrongLengthReason(read.length) + ", nor whole blocks of an EDID"
                         : Param(args, 0) + ": cannot read the EDID file");
        return false;
    }
    const FittedEdid fit = FitEdid(read.content);
    if (fit.bytes.empty()) {
        session.Fail(OutcomeKind::Refused, Param(args, 0) + ": " + fit.problem);
        return false;
    }
    const std::string& out = Param(args, 1);
    std::error_code ignored;
    if (!args.options.contains("--force") && std::filesystem::exists(out, ignored)) {
        session.Fail(OutcomeKind::Refused, out + ": " + std::generic_category().message(EEXIST) + " (--force writes over it)");
        return false;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(fit.bytes.data()), static_cast<std::streamsize>(fit.bytes.size()));
    file.close();
    if (!file) {
        session.Fail(OutcomeKind::Refused, out + ": cannot write the file");
        return false;
    }
    const bool withCta = fit.bytes.size() > kBlockSize;
    report.Line("Wrote " + out + " (" + std::to_string(fit.bytes.size()) + " bytes): the base block" +
                (withCta ? " and the first CTA-861 block" : " alone"));
    for (const std::string& line : FitLines(fit)) report.Line(line);
    std::vector<std::string> leftOut;
    for (const LeftOutBlock& block : fit.leftOut) leftOut.push_back(BlockName(block));
    report.Field("file", out);
    report.Field("size", static_cast<int>(fit.bytes.size()));
    report.Raw("left_out", JsonArray(leftOut));
    return true;
}

const CommandRow kRows[] = {
    {{"edid", "set"}, {"MODE"}, {"--input"}, "MODE --input N|all",
     "Sets one of the switcher's built-in EDIDs on input N or on all inputs (the EDID page's Set\n"
     "row). MODE is the mode list's entry (below): its number 1 ... 16 or its text, e.g. \"1080p,Dolby/DTS 5.1\".",
     true, 70, CheckSet, RunSet},
    {{"edid", "copy"}, {}, {"--output", "--input"}, "--output X --input N|all",
     "Copies the EDID of the display on output X to input N or to all inputs (the Copy row).", true, 70, CheckCopy,
     RunCopy},
    {{"edid", "download"}, {"FILE"}, {"--input"}, "FILE --input N|all",
     "Sends the EDID in FILE (128 or 256 bytes) to input N or to all inputs (the Download row).", true, 70,
     CheckDownload, RunDownload},
    {{"edid", "info"}, {"FILE"}, {}, "FILE",
     "Checks FILE as the EDID page checks a file it opens and tells what it describes: the\n"
     "manufacturer id, the product name, the EDID version and extension blocks, the preferred,\n"
     "native and largest modes, the maximum TMDS rate and HDMI 2.x, YCbCr 4:2:0, HDR, audio,\n"
     "the CEC physical address and the sum of each block. Exit status 1 for a file the page\n"
     "would refuse, with the rule it breaks. Needs no switcher.",
     false, 10, CheckFileParam, RunInfo},
    {{"edid", "fit"}, {"FILE", "OUTFILE"}, {"--force"}, "IN OUT [--force]",
     "Writes to OUT the 256-byte EDID the switcher takes from the valid EDID in IN, which may be\n"
     "longer: its base block and its first CTA-861 block, byte 126 set to 1 and both checksums\n"
     "made anew (the base block alone when IN has no CTA-861 block), an extension override made\n"
     "to count the one block kept, and says what it left out: each block with the modes and the\n"
     "preferred timing only it held. An existing OUT is left as it is unless --force is given.\n"
     "Needs no switcher.",
     false, 10, CheckFitParams, RunFit},
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const CommandRow> EdidCommands() { return kRows; }

}  // namespace mc::ctl
