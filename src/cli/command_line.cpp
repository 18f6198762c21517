#include "cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/program_version.h"

namespace mc::cli {

namespace {

constexpr std::size_t kTermColumn = 2;
constexpr std::size_t kTextColumn = 24;
constexpr std::size_t kWidth = 79;

// `text` wrapped at kWidth, every line but the first indented by `indent`; `column` is where
// the first line begins.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t column) {
    std::string out;
    std::size_t at = column;
    bool lineHasWord = false;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (lineHasWord && at + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            at = indent;
        } else if (lineHasWord) {
            out += ' ';
            ++at;
        }
        out += word;
        at += word.size();
        lineHasWord = true;
    }
    return out;
}

// Each line of `text` indented by `indent` and wrapped to the width.
std::string Prose(std::string_view text, std::size_t indent) {
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        out += std::string(indent, ' ') + Wrapped(text.substr(0, end), indent, indent) + "\n";
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

}  // namespace

std::string RowsText(std::span<const HelpRow> rows) {
    std::string out;
    for (const HelpRow& row : rows) {
        std::string line = std::string(kTermColumn, ' ') + row.term;
        if (line.size() + 2 > kTextColumn) line += "\n" + std::string(kTextColumn, ' ');
        else line.resize(kTextColumn, ' ');
        out += line + Wrapped(row.text, kTextColumn, kTextColumn) + "\n";
    }
    return out;
}

std::string HelpText(const ProgramHelp& help) {
    std::string out;
    for (std::size_t i = 0; i < help.usages.size(); ++i)
        out += std::string(i == 0 ? "Usage: " : "  or:  ") + std::string(help.program) + " " + help.usages[i] + "\n";
    out += Prose(help.description, 0);
    for (const HelpSection& section : help.sections) {
        out += "\n" + section.title + ":\n";
        std::vector<HelpRow> rows = section.rows;
        if (section.title == "Options") {
            rows.push_back({"-h, --help", "show this help and exit"});
            rows.push_back({"--version", "show the version and exit"});
        }
        out += RowsText(rows);
        out += Prose(section.prose, kTermColumn);
    }
    return out;
}

std::string VersionText(std::string_view program) { return std::string(program) + " " + kProgramVersion + "\n"; }

std::string ProblemText(std::string_view program, std::string_view problem) {
    return std::string(program) + ": " + std::string(problem) + "\n";
}

std::string UsageText(std::string_view program, std::string_view problem, std::string_view topic) {
    const std::string help = std::string(program) + (topic.empty() ? "" : " " + std::string(topic));
    return ProblemText(program, problem) + "Try '" + help + " --help' for more information.\n";
}

bool IsHelp(std::string_view word) { return word == "-h" || word == "--help"; }
bool IsVersion(std::string_view word) { return word == "--version"; }

std::string UnreadableFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return path + ": " + std::generic_category().message(error.value());
    if (std::filesystem::is_directory(status)) return path + ": " + std::strerror(EISDIR);
    if (!std::filesystem::is_regular_file(status)) return {};
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return path + ": " + std::strerror(errno != 0 ? errno : EACCES);
    std::fclose(file);
    return {};
}

}  // namespace mc::cli
