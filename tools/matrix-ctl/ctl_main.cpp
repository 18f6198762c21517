#include "ctl_main.h"

#include <unistd.h>

#include <algorithm>

#include "ctl_commands.h"
#include "ctl_watchdog.h"
#include "platform/program_version.h"

namespace mc::ctl {

namespace {

int Usage(std::FILE* err, const std::string& problem, const std::string& usage) {
    std::fprintf(err, "matrix-ctl: %s\nusage: %s\n(matrix-ctl --help lists the commands)\n", problem.c_str(),
                 usage.c_str());
    return kExitUsage;
}

std::string CheckShape(const CommandRow& row, const CtlArgs& args) {
    if (args.words.size() != row.params.size()) return "wrong number of arguments";
    for (const auto& [option, value] : args.options)
        if (std::find(row.options.begin(), row.options.end(), option) == row.options.end())
            return option + " is not an option of this command";
    if (row.needsLink && !args.link) return "the link is needed: --port COMn or --tcp ADDR";
    return row.check(args);
}

}  // namespace

int RunCtl(const std::vector<std::string>& argv, std::FILE* out, std::FILE* err) {
    const ParsedArgs parsed = ParseArgs(argv);
    if (!parsed.error.empty()) return Usage(err, parsed.error, "matrix-ctl [--port COMn | --tcp ADDR] COMMAND ...");
    CtlArgs args = parsed.args;
    if (args.version) {
        std::fprintf(out, "matrix-ctl %s\n", kProgramVersion);
        return kExitOk;
    }
    const CommandRow* row = FindCommand(args.words);
    if (!row) {
        if (args.help && args.words.empty()) {
            std::fputs(ProgramHelp().c_str(), out);
            return kExitOk;
        }
        return Usage(err, args.words.empty() ? "no command" : "unknown command " + args.words.front(),
                     "matrix-ctl [--port COMn | --tcp ADDR] COMMAND ...");
    }
    if (args.help) {
        std::fputs(CommandHelp(*row).c_str(), out);
        return kExitOk;
    }
    args.words.erase(args.words.begin(), args.words.begin() + static_cast<std::ptrdiff_t>(row->words.size()));
    if (const std::string problem = CheckShape(*row, args); !problem.empty())
        return Usage(err, problem, UsageLine(*row));

    ArmWatchdog(row->boundSeconds);
    CtlReport report;
    if (!args.json && ::isatty(::fileno(out))) report.SetProgress(out);
    bool ok = false;
    std::string failure;
    {
        CCtlSession session(args.log ? err : nullptr);
        ok = (!row->needsLink || session.Connect(*args.link)) && row->run(session, args, report);
        failure = session.Failure();
    }
    if (!ok) {
        std::fprintf(err, "%s\n", failure.empty() ? "failed" : failure.c_str());
        if (args.json) {
            CtlReport failed;
            failed.Field("error", failure);
            std::fprintf(out, "%s\n", failed.Json(false).c_str());
        }
        return kExitDeviceFailure;
    }
    if (args.json) std::fprintf(out, "%s\n", report.Json(true).c_str());
    else
        for (const std::string& line : report.Lines()) std::fprintf(out, "%s\n", line.c_str());
    return kExitOk;
}

}  // namespace mc::ctl
