/*
 * Joins the pages' command rows into one table, finds the row a command line names and writes the
 * help texts from it. Lookup, group lists and program help read that same table through
 * Commands(), so a row added by a page appears in each of them. The functions at the end convert
 * and check arguments for the commands.
 */
#include "ctl_commands.h"

#include <algorithm>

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

std::string Words(const CommandRow& row) {
    std::string text;
    for (std::string_view word : row.words) text += (text.empty() ? "" : " ") + std::string(word);
    return text;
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

constexpr const char* kLinkHelp =
    "--port COMn|PATH: the serial line, COM1 ... COM19 resolved by the port map, or a device\n"
    "                  such as /dev/ttyUSB0 or /dev/serial/by-id/...;\n"
    "--tcp HOST[:PORT]: the switcher at HOST (a name, an IPv4 or an IPv6 address, [::1]:8001\n"
    "                  with a port), port 8000 unless given.\n";

constexpr const char* kCommonHelp =
    "--json: the outcome as one JSON object; --log: every frame sent and received on stderr;\n"
    "--timeout SECONDS: the bound of a whole command.\n"
    "Exit status: 0 done, 1 the device failed (its notice on stderr), 2 bad usage.\n";

// An empty group lists the whole table. A word that starts no row gives empty text, which
// GroupHelp relies on to tell groups from other words.
std::string CommandList(std::string_view group) {
    std::string text;
    for (const CommandRow& row : Commands())
        if (group.empty() || row.words.front() == group)
            text += "  " + Words(row) + (row.synopsis.empty() ? "" : " " + std::string(row.synopsis)) +
                    (row.needsLink ? "" : "   (no link)") + "\n";
    return text;
}

}  // namespace

std::string UsageLine(const CommandRow& row) {
    std::string line = "matrix-ctl ";
    if (row.needsLink) line += "(--port COMn|PATH | --tcp HOST[:PORT]) ";
    line += Words(row);
    if (!row.synopsis.empty()) line += " " + std::string(row.synopsis);
    return line;
}

std::string CommandHelp(const CommandRow& row) {
    return "usage: " + UsageLine(row) + "\n\n" + std::string(row.help) + "\n\n" + kCommonHelp;
}

std::string GroupHelp(std::string_view group) {
    const std::string list = CommandList(group);
    // A one-word lookup can match only a one-word row, so a word that is a complete command by
    // itself is not treated as a group.
    if (list.empty() || FindCommand({std::string(group)})) return {};
    return "usage: matrix-ctl [LINK] " + std::string(group) + " COMMAND ...\n\nCommands:\n" + list +
           "\n'matrix-ctl " + std::string(group) + " COMMAND --help' tells more about one.\n";
}

std::string SessionHelp() {
    return "usage: matrix-ctl [LINK] [--json] [--log] [--timeout SECONDS] (shell | --batch FILE)\n\n"
           "Runs many commands over one link: one command a line from standard input (shell) or\n"
           "from FILE, one result a line (a JSON object with --json, \"error: ...\" for a failure).\n"
           "The first command that needs the switcher connects; every later one pays only its\n"
           "exchange, and connects again when the link was lost. Blank lines and lines starting\n"
           "with # are skipped; quotes as in the shell.\n"
           "--timeout bounds each command. Exit status: the worst of the commands'.\n";
}

std::string ProgramHelp() {
    return std::string("usage: matrix-ctl [--port COMn|PATH | --tcp HOST[:PORT]] [--json] [--log] "
                       "[--timeout SECONDS] COMMAND ...\n\n"
                       "The matrix switcher from the command line: the program's own pages, without a window.\n") +
           kLinkHelp + "\nCommands (each needs the link unless it says so):\n" + CommandList("") +
           "  shell | --batch FILE   many commands over one link (matrix-ctl shell --help)\n\n" + kCommonHelp +
           "\n'matrix-ctl COMMAND --help' tells more about one command; --version the version.\n";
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
