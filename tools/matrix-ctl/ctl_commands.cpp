#include "ctl_commands.h"

#include <algorithm>

#include "cli/command_line.h"
#include "edid/edid_modes.h"
#include "platform/port_map.h"

namespace mc::ctl {

namespace {

// Upper bound of both number readers below: inputs 1 to 4 and outputs A to D.
constexpr int kShownPorts = 4;

std::vector<CommandRow> AllRows() {
    std::vector<CommandRow> rows;
    // This order is also the order of the commands in the help lists.
    for (auto part : {GeneralCommands(), SearchCommands(), NetConfigCommands(), MatrixCommands(), EdidCommands(),
                      FirmwareCommands()}) rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

}  // namespace

std::span<const CommandRow> Commands() {
    // Built on the first call and kept until the program ends, so the span and the pointers from
    // FindCommand stay valid.
    static const std::vector<CommandRow> rows = AllRows();
    return rows;
}

const CommandRow* FindCommand(const std::vector<std::string>& words) {
    const CommandRow* found = nullptr;
    for (const CommandRow& row : Commands()) {
        // Without this test std::equal would read past the end of `words` for a row longer than
        // the line.
        if (row.words.size() > words.size()) continue;
        if (!std::equal(row.words.begin(), row.words.end(), words.begin())) continue;
        // The longest row wins: with rows "a" and "a b", the words "a b c" give "a b". Between
        // equal rows the earlier one stays.
        if (!found || row.words.size() > found->words.size()) found = &row;
    }
    return found;
}

namespace {

constexpr std::string_view kProgram = "matrix-ctl";
constexpr std::string_view kLinkUsage = "(--port COMn|PATH | --tcp HOST[:PORT])";

struct OptionHelp {
    std::string_view name;  // as the command line spells it
    std::string_view term;  // with its value
    std::string text;
};

// Every option: the link and the ones every command takes first, then the commands' own.
const OptionHelp kOptionHelp[] = {
    {"--port", "--port COMn|PATH",
     "the serial line: " + std::string(SerialLineNames())},
    {"--tcp", "--tcp HOST[:PORT]",
     "the switcher at HOST (a name, an IPv4 or an IPv6 address, [::1]:8001 with a port), port 8000 unless given"},
    {"--json", "--json", "the outcome as one JSON object"},
    {"--log", "--log", "every frame sent and received, with its time, direction, link and page, on standard error"},
    {"--verbose", "--verbose", "notes on standard error, such as the device a COM number opened"},
    {"--timeout", "--timeout SECONDS", "the bound of a whole command (of each command of a session)"},
    {"--batch", "--batch FILE", "a session's commands from FILE, one a line"},
    {"--input", "--input N|all", "the input, 1 ... 4, or all inputs"},
    {"--output", "--output X", "the output, A ... D"},
    {"--force", "--force", "write over OUT when it exists"},
    {"--mac", "--mac M", "the MAC of the switcher to configure, as a search lists it"},
    {"--static", "--static A.B.C.D", "a fixed address"},
    {"--auto", "--auto", "automatic addressing"},
    {"--new-mac", "--new-mac M", "the switcher's new MAC"},
};
constexpr std::string_view kCommonOptions[] = {"--json", "--log", "--verbose", "--timeout"};

// A row's help as one paragraph.
std::string Paragraph(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

// Its first sentence.
std::string Summary(std::string_view text) {
    const std::string paragraph = Paragraph(text);
    for (std::size_t end = paragraph.find(". "); end != std::string::npos; end = paragraph.find(". ", end + 1))
        if (end == 0 || paragraph[end - 1] != '.') return paragraph.substr(0, end + 1);  // "1 ... 4" goes on
    return paragraph;
}

cli::HelpRow OptionRow(std::string_view name) {
    for (const OptionHelp& option : kOptionHelp)
        if (option.name == name) return {std::string(option.term), std::string(option.text)};
    return {std::string(name), ""};
}

cli::HelpSection CommandSection(std::string_view group) {
    cli::HelpSection section{"Commands", {}, ""};
    for (const CommandRow& row : Commands())
        if (group.empty() || row.words.front() == group)
            section.rows.push_back({CommandWords(row) + (row.synopsis.empty() ? "" : " " + std::string(row.synopsis)),
                                    Summary(row.help) + (row.needsLink ? "" : " Needs no link.")});
    return section;
}

cli::HelpSection ModeSection() {
    cli::HelpSection section{"EDID modes", {}, "MODE is the entry's number or its text."};
    for (std::size_t i = 0; i < edid::kModes.size(); ++i) {
        std::string_view entry = edid::kModes[i].listEntry;
        while (entry.ends_with(' ')) entry.remove_suffix(1);
        section.rows.push_back({std::to_string(i + 1), std::string(entry)});
    }
    return section;
}

cli::HelpSection ExitSection(bool session) {
    return {"Exit status",
            {{"0", "done"},
             {"1", "the device failed (its notice on standard error), or a file cannot be read"},
             {"2", "a wrong command line"}},
            session ? "A session ends in the worst of its commands' statuses." : ""};
}

}  // namespace

std::vector<std::string_view> OptionNames() {
    std::vector<std::string_view> names{"-h", "--help", "--version"};
    for (const OptionHelp& option : kOptionHelp) names.push_back(option.name);
    return names;
}

namespace {

bool TakesMode(const CommandRow& row) {
    return std::find(row.params.begin(), row.params.end(), "MODE") != row.params.end();
}

}  // namespace

std::string CommandWords(const CommandRow& row) {
    std::string text;
    for (std::string_view word : row.words) text += (text.empty() ? "" : " ") + std::string(word);
    return text;
}

std::string UsageLine(const CommandRow& row) {
    std::string line = std::string(kProgram) + " ";
    if (row.needsLink) line += std::string(kLinkUsage) + " ";
    line += CommandWords(row);
    if (!row.synopsis.empty()) line += " " + std::string(row.synopsis);
    return line;
}

std::string CommandHelp(const CommandRow& row) {
    cli::HelpSection options{"Options", {}, ""};
    if (row.needsLink) options.rows = {OptionRow("--port"), OptionRow("--tcp")};
    for (std::string_view option : row.options) options.rows.push_back(OptionRow(option));
    for (std::string_view option : kCommonOptions) options.rows.push_back(OptionRow(option));
    std::vector<cli::HelpSection> sections{options};
    if (TakesMode(row)) sections.push_back(ModeSection());
    sections.push_back(ExitSection(false));
    std::string usage = UsageLine(row);
    usage.erase(0, kProgram.size() + 1);
    return cli::HelpText({kProgram, {usage}, Paragraph(row.help), sections});
}

std::string GroupHelp(std::string_view group) {
    const cli::HelpSection commands = CommandSection(group);
    if (commands.rows.empty() || FindCommand({std::string(group)})) return {};
    return cli::HelpText({kProgram,
                          {std::string(kLinkUsage) + " " + std::string(group) + " COMMAND ..."},
                          "The " + std::string(group) + " commands. 'matrix-ctl " + std::string(group) +
                              " COMMAND --help' tells more about one.",
                          {commands, {"Options", {}, ""}}});
}

std::string SessionHelp() {
    return cli::HelpText(
        {kProgram,
         {std::string(kLinkUsage) + " [--json] [--log] [--timeout SECONDS] shell",
          std::string(kLinkUsage) + " [--json] [--log] [--timeout SECONDS] --batch FILE"},
         "Runs many commands over one link: one command a line from standard input (shell) or from FILE, "
         "one result a line (a JSON object with --json, \"error: ...\" for a failure). The first command "
         "that needs the switcher connects; every later one pays only its exchange, and connects again when "
         "the link was lost. Blank lines and lines starting with # are skipped; quotes as in the shell. "
         "--timeout bounds each command.",
         {{"Options", {OptionRow("--batch")}, ""}, ExitSection(true)}});
}

std::string ProgramHelp() {
    cli::HelpSection commands = CommandSection("");
    commands.rows.push_back({"shell", "many commands over one link, one a line from standard input "
                                      "(matrix-ctl shell --help)"});
    cli::HelpSection options{"Options", {}, ""};
    for (const OptionHelp& option : kOptionHelp) options.rows.push_back({std::string(option.term), std::string(option.text)});
    return cli::HelpText(
        {kProgram,
         {"[--port COMn|PATH | --tcp HOST[:PORT]] [OPTION]... COMMAND [ARG]...",
          "[--port COMn|PATH | --tcp HOST[:PORT]] [OPTION]... (shell | --batch FILE)"},
         "The HDMI matrix switcher from the command line: the control program's own pages, without a "
         "window, driven as an operator drives them. Each command needs the link unless it says so; "
         "'matrix-ctl COMMAND --help' tells more about one.",
         {commands, options, ModeSection(), ExitSection(true)}});
}

std::optional<int> InputNumber(const std::string& text) {
    // Comparing as text refuses "01" and "+1". The word "all" gives nothing here, so a command
    // that allows it must test for it separately.
    for (int n = 1; n <= kShownPorts; ++n)
        if (text == std::to_string(n)) return n;
    return std::nullopt;
}

std::optional<int> OutputNumber(const std::string& text) {
    // Both cases are taken: "C" and "c" give 3.
    for (int n = 1; n <= kShownPorts; ++n)
        if (text == OutputLetter(n) || text == std::string(1, static_cast<char>('a' + n - 1))) return n;
    return std::nullopt;
}

// Expects an output counted from 1 and checks no range: 1 gives "A", 4 gives "D".
std::string OutputLetter(int output) { return std::string(1, static_cast<char>('A' + output - 1)); }

std::string CheckFileParam(const CtlArgs& args) {
    // Index 0 is FILE only after the command's own words are removed and the argument count is
    // checked.
    return Param(args, 0).empty() ? "FILE is empty: name the file" : "";
}

// A missing index throws std::out_of_range; the returned reference lives only as long as `args`.
const std::string& Param(const CtlArgs& args, std::size_t index) { return args.words.at(index); }

}  // namespace mc::ctl
