#pragma once
// One command-line convention for every program: -h/--help and --version; a help text in the
// GNU layout (a Usage line, what the program does, then "Commands:", "Options:" and other
// sections of two-column rows) that help2man turns into manual-page sections; a usage error
// as one line and a hint to --help, exit 2; a file that cannot be read as "PATH: reason",
// exit 1.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mc::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work failed: a file, a link, the device
inline constexpr int kExitUsage = 2;    // the command line is wrong

struct HelpRow {
    std::string term;  // "route IN OUT", "--port COMn|PATH"
    std::string text;
};

struct HelpSection {
    std::string title;          // "Commands", "Options", "Exit status"
    std::vector<HelpRow> rows;
    std::string prose;          // lines after the rows, each indented as the rows are
};

struct ProgramHelp {
    std::string_view program;          // "matrix-ctl"
    std::vector<std::string> usages;   // what follows the name on each Usage line
    std::string description;           // a paragraph; wrapped to the width of the text
    std::vector<HelpSection> sections; // the section "Options" gets -h/--help and --version
};

// The --help text.
std::string HelpText(const ProgramHelp& help);
// "matrix-ctl 1.0\n".
std::string VersionText(std::string_view program);
// "matrix-ctl: unknown option --colour\nTry 'matrix-ctl --help' for more information.\n";
// with a `topic` ("edid set") the hint names its help: "Try 'matrix-ctl edid set --help' ...".
std::string UsageText(std::string_view program, std::string_view problem, std::string_view topic = {});
// "matrix-ctl: PROBLEM\n".
std::string ProblemText(std::string_view program, std::string_view problem);

bool IsHelp(std::string_view word);     // -h or --help
bool IsVersion(std::string_view word);  // --version

// Empty when `path` can be read, else "PATH: reason" in the system's words ("No such file
// or directory", "Permission denied", "Is a directory"). What is neither a regular file nor a
// folder (a FIFO, a device) is not opened: the command that reads it decides.
std::string UnreadableFile(const std::string& path);

// The rows of `rows` as two columns: the term from column 3, the text from column 25 (on
// a line of its own under a longer term), wrapped at 79 columns.
std::string RowsText(std::span<const HelpRow> rows);

}  // namespace mc::cli
