#pragma once
// The commands: their words, arguments, own options, help, whether they need the link, the
// bound on their run time, and what each does on the pages.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctl_args.h"
#include "ctl_report.h"
#include "driver/driver.h"

namespace mc::ctl {

using driver::Driver;
using driver::ChooseListEntry;
using driver::OutcomeKind;

struct CommandRow {
    std::vector<std::string_view> words;    // {"edid", "set"}
    std::vector<std::string_view> params;   // what the words that follow are: {"MODE"}; FILE is read, OUTFILE written
    std::vector<std::string_view> options;  // own options the command takes
    std::string_view synopsis;              // the rest of the usage line: "MODE --input N|all"
    std::string_view help;
    bool needsLink;
    int boundSeconds;  // the page's longest give-up and margin: a safety net, never reached
    // A usage error in the arguments, or empty.
    std::string (*check)(const CtlArgs& args);
    // False on a device failure (the session's Failure() says which).
    bool (*run)(Driver& session, const CtlArgs& args, CtlReport& report);
};

std::span<const CommandRow> Commands();
// The row whose words begin `words`, longest first; nullptr when none does.
const CommandRow* FindCommand(const std::vector<std::string>& words);

// "edid set".
std::string CommandWords(const CommandRow& row);
std::string UsageLine(const CommandRow& row);
std::string CommandHelp(const CommandRow& row);
std::string ProgramHelp();
// The commands of a group ("edid", "firmware"); empty for a word that is no group.
std::string GroupHelp(std::string_view group);
// matrix-ctl shell --help.
std::string SessionHelp();
// Every option matrix-ctl reads, the commands' own among them.
std::vector<std::string_view> OptionNames();

// Rows of each page's commands.
std::span<const CommandRow> GeneralCommands();
std::span<const CommandRow> MatrixCommands();
std::span<const CommandRow> EdidCommands();
std::span<const CommandRow> FirmwareCommands();
std::span<const CommandRow> SearchCommands();
std::span<const CommandRow> NetConfigCommands();

// Shared argument readers: "1".."4" (or "all" where allowed), "A".."D".
std::optional<int> InputNumber(const std::string& text);
std::optional<int> OutputNumber(const std::string& text);
std::string OutputLetter(int output);
// A usage error when the FILE argument (the first) is empty, which names no file.
std::string CheckFileParam(const CtlArgs& args);
// The argument of the command after its words.
const std::string& Param(const CtlArgs& args, std::size_t index);

}  // namespace mc::ctl
