// matrix-control: the matrix switcher control program on the Qt view.
#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "qt/display_check.h"
#include "qt/system_help.h"
#include "qt/windowed_program.h"

namespace {

mc::cli::ProgramHelp Help() {
    const mc::SystemHelp system = mc::ThisSystemHelp();
    mc::cli::ProgramHelp help{
        "matrix-control",
        {"[OPTION]"},
        "The control program of a four-by-four HDMI matrix switcher, in a window: connect over a "
        "serial line (COM1 ... COM19, " + std::string(system.ports) + ") or TCP, route inputs to outputs, "
        "manage EDIDs, upgrade the firmware, set the device's network address. Which device a port "
        "opened, and why a link failed, is printed on standard error and shown in the protocol log "
        "(the program icon's menu).",
        {{"Options", {}, ""}}};
    if (!system.environment.empty()) help.sections.push_back({"Environment", system.environment, ""});
    help.sections.push_back({"Exit status",
                             {{"0", "the window was closed"}, {"1", "sockets are not available"},
                              {"2", std::string(system.usageExit)}},
                             ""});
    return help;
}

// --help and --version answer, and any other word is refused, before a window opens: the
// program has no arguments of its own and passes none to Qt. The exit status, or nothing
// when the window is to open.
std::optional<int> AnsweredFromTheCommandLine(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view word = argv[1];
    if (mc::cli::IsHelp(word)) return std::fputs(mc::cli::HelpText(Help()).c_str(), stdout), mc::cli::kExitOk;
    if (mc::cli::IsVersion(word))
        return std::fputs(mc::cli::VersionText("matrix-control").c_str(), stdout), mc::cli::kExitOk;
    const std::string problem = word.starts_with("-") ? "unknown option " + std::string(word)
                                                      : "unexpected argument " + std::string(word);
    std::fputs(mc::cli::UsageText("matrix-control", problem).c_str(), stderr);
    return mc::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = AnsweredFromTheCommandLine(argc, argv)) return *code;
    if (const std::string missing = mc::MissingDisplay(); !missing.empty()) {
        std::fprintf(stderr, "matrix-control: %s\n", missing.c_str());
        return 2;
    }
    mc::FontPreload fonts;  // the font configuration loads while Qt connects to the display
    QApplication application(argc, argv);
    mc::DressApplication(application);
    mc::WindowedProgram windowed;
    if (!windowed.Open(fonts)) {
        std::fprintf(stderr, "matrix-control: sockets are not available\n");
        return 1;
    }
    return windowed.app.Run();
}
