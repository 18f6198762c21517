#include "ctl_commands.h"

#include <algorithm>

namespace mc::ctl {

namespace {

constexpr int kShownPorts = 4;

std::vector<CommandRow> AllRows() {
    std::vector<CommandRow> rows;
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
    static const std::vector<CommandRow> rows = AllRows();
    return rows;
}

const CommandRow* FindCommand(const std::vector<std::string>& words) {
    const CommandRow* found = nullptr;
    for (const CommandRow& row : Commands()) {
        if (row.words.size() > words.size()) continue;
        if (!std::equal(row.words.begin(), row.words.end(), words.begin())) continue;
        if (!found || row.words.size() > found->words.size()) found = &row;
    }
    return found;
}

std::string UsageLine(const CommandRow& row) {
    std::string line = "matrix-ctl ";
    if (row.needsLink) line += "(--port COMn | --tcp ADDR) ";
    line += Words(row);
    if (!row.synopsis.empty()) line += " " + std::string(row.synopsis);
    return line;
}

std::string CommandHelp(const CommandRow& row) {
    return "usage: " + UsageLine(row) + "\n\n" + std::string(row.help) +
           "\n\n--json: the outcome as one JSON object; --log: every frame sent and received on stderr.\n"
           "Exit status: 0 done, 1 the device failed (its notice on stderr), 2 bad usage.\n";
}

std::string ProgramHelp() {
    std::string text =
        "usage: matrix-ctl [--port COMn | --tcp ADDR] [--json] [--log] COMMAND ...\n\n"
        "The matrix switcher from the command line: the program's own pages, without a window.\n"
        "--port COMn: the serial line (COM1 ... COM19, resolved by the port map);\n"
        "--tcp ADDR:  the switcher at ADDR, port 8000.\n\n"
        "Commands:\n";
    for (const CommandRow& row : Commands()) text += "  " + UsageLine(row).substr(11) + "\n";
    return text + "\n'matrix-ctl COMMAND --help' tells more about one command; --version the version.\n";
}

std::optional<int> InputNumber(const std::string& text) {
    for (int n = 1; n <= kShownPorts; ++n)
        if (text == std::to_string(n)) return n;
    return std::nullopt;
}

std::optional<int> OutputNumber(const std::string& text) {
    for (int n = 1; n <= kShownPorts; ++n)
        if (text == OutputLetter(n) || text == std::string(1, static_cast<char>('a' + n - 1))) return n;
    return std::nullopt;
}

std::string OutputLetter(int output) { return std::string(1, static_cast<char>('A' + output - 1)); }

const std::string& Param(const CtlArgs& args, std::size_t index) { return args.words.at(index); }

}  // namespace mc::ctl
