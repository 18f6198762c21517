#include "ctl_main.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cli/command_line.h"
#include "ctl_commands.h"
#include "ctl_line.h"
#include "ctl_port_map.h"
#include "ctl_watchdog.h"
#include "driver/real_session.h"

namespace mc::ctl {

namespace {

constexpr std::string_view kProgram = "matrix-ctl";
// The command arguments that name a file the command reads, checked before any link opens.
constexpr std::string_view kReadParams[] = {"FILE"};
// Past --timeout the waits of the command give up by themselves; the watchdog is the net
// for a nested loop that holds on beyond them.
constexpr int kWatchdogMarginSeconds = 5;

// "PATH: reason" for the first file the command would read that cannot be read.
std::string UnreadableParam(const CommandRow& row, const CtlArgs& args) {
    for (std::size_t i = 0; i < row.params.size(); ++i)
        if (std::find(std::begin(kReadParams), std::end(kReadParams), row.params[i]) != std::end(kReadParams))
            if (std::string problem = cli::UnreadableFile(Param(args, i)); !problem.empty()) return problem;
    return {};
}

std::string CheckShape(const CommandRow& row, const CtlArgs& args) {
    // The count comes first because the row's own check may read arguments by index. The command's
    // words must already be removed from args.words.
    if (args.words.size() != row.params.size()) return "wrong number of arguments";
    for (const auto& [option, value] : args.options)
        if (std::find(row.options.begin(), row.options.end(), option) == row.options.end())
            return option + " is not an option of this command";
    if (row.needsLink && !args.link) return "the link is needed: --port COMn|PATH or --tcp HOST[:PORT]";
    return row.check(args);
}

// A device named by its path opens as COM1 of a port map of matrix-ctl's own: a failure
// names the path as given, not that COM1 ("COM1 (/tmp/.../COM1): no such port" becomes
// "/dev/ttyUSB9: no such port").
std::string NamedAsGiven(std::string failure, const std::optional<LinkChoice>& link) {
    if (!link || link->devicePath.empty()) return failure;
    const std::string com = "COM" + std::to_string(link->comPort) + " (";
    const std::size_t at = failure.find(com);
    const std::size_t end = at == std::string::npos ? at : failure.find("): ", at + com.size());
    if (end == std::string::npos) return failure;
    return failure.replace(at, end + 1 - at, link->devicePath);
}

// Where results go: one command's lines and its failure on stderr, or one line a command
// in a session.
class Printer {
public:
    Printer(std::FILE* out, std::FILE* err, bool json, bool session)
        : out_(out), err_(err), json_(json), session_(session) {}

    // `command`: the words whose --help tells more ("edid set"), or empty for the program's.
    int Usage(const std::string& problem, const std::string& command = {}) const {
        if (session_) return Failed(problem, kExitUsage);
        std::fputs(cli::UsageText(kProgram, problem, command).c_str(), err_);
        return kExitUsage;
    }
    int Text(const std::string& text) const {
        std::fputs(text.c_str(), out_);
        return kExitOk;
    }
    int Failed(const std::string& failure, int code = kExitDeviceFailure) const {
        if (!session_) std::fprintf(err_, "%s\n", failure.c_str());
        if (json_) {
            CtlReport failed;
            failed.Field("error", failure);
            std::fprintf(out_, "%s\n", failed.Json(false).c_str());
        } else if (session_) {
            std::fprintf(out_, "error: %s\n", failure.c_str());
        }
        std::fflush(out_);
        return code;
    }
    int Done(const CtlReport& report) const {
        if (json_) std::fprintf(out_, "%s\n", report.Json(true).c_str());
        else if (session_) {
            std::string line;
            for (const std::string& part : report.Lines()) line += (line.empty() ? "" : "; ") + part;
            std::fprintf(out_, "%s\n", line.c_str());
        } else
            for (const std::string& line : report.Lines()) std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
        return kExitOk;
    }

private:
    std::FILE* out_;
    std::FILE* err_;
    bool json_;
    bool session_;
};

// The driver is made when the first command needs it: help and usage errors open nothing.
// A single command ends at its notice; a session's notices last their time, as in the window,
// so the commands after one see the pages as an operator would.
class Runner {
public:
    Runner(std::FILE* frameLog, std::FILE* notes, driver::NoticeWait notices)
        : frameLog_(frameLog), notes_(notes), notices_(notices) {}

    Driver& Session() {
        if (!session_) session_ = std::make_unique<driver::RealSession>(notices_, frameLog_, notes_);
        return session_->Pages();
    }

private:
    std::FILE* frameLog_;
    std::FILE* notes_;
    driver::NoticeWait notices_;
    std::unique_ptr<driver::RealSession> session_;
};

// One command: help, usage or its run on the session; the exit status.
int RunCommand(Runner& runner, CtlArgs args, const Printer& print, std::FILE* progress) {
    if (args.version) return print.Text(cli::VersionText(kProgram));
    const CommandRow* row = FindCommand(args.words);
    if (!row) {
        if (args.help && args.words.empty()) return print.Text(ProgramHelp());
        if (!args.words.empty() && !GroupHelp(args.words.front()).empty()) {
            if (args.help) return print.Text(GroupHelp(args.words.front()));
            return print.Usage(args.words.front() + " needs one of its commands", args.words.front());
        }
        return print.Usage(args.words.empty() ? "no command" : "unknown command " + args.words.front());
    }
    if (args.help) return print.Text(CommandHelp(*row));
    args.words.erase(args.words.begin(), args.words.begin() + static_cast<std::ptrdiff_t>(row->words.size()));
    if (const std::string problem = CheckShape(*row, args); !problem.empty()) return print.Usage(problem, CommandWords(*row));
    if (const std::string problem = UnreadableParam(*row, args); !problem.empty()) return print.Failed(problem);

    ArmWatchdog(args.timeoutSeconds > 0 ? args.timeoutSeconds + kWatchdogMarginSeconds : row->boundSeconds);
    Driver& session = runner.Session();
    session.BeginCommand(args.timeoutSeconds * 1000);
    CtlReport report;
    if (progress) report.SetProgress(progress);
    const bool ok = (!row->needsLink || session.EnsureLink(*args.link)) && row->run(session, args, report);
    ArmWatchdog(0);
    return ok ? print.Done(report) : print.Failed(NamedAsGiven(session.Failure(), args.link));
}

bool ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    // A last line without a newline still counts. An empty line inside the input returns true
    // above, so it does not end the session.
    return !line.empty();
}

// The options a session's line may not change: they hold for the whole session.
std::string SessionWide(const std::vector<std::string>& words) {
    for (const char* option : {"--port", "--tcp", "--log", "--batch"})
        if (std::find(words.begin(), words.end(), option) != words.end())
            return std::string(option) + " holds for the whole session: give it before shell or --batch";
    if (!words.empty() && words.front() == "shell") return "a session runs no session of its own";
    return {};
}

// One command a line, one result a line, on one session: the link opened by the first
// command that needs it serves every later one. The worst exit status of all.
int RunSession(Runner& runner, const CtlArgs& args, std::FILE* in, const Printer& print) {
    int worst = kExitOk;
    std::string line;
    while (ReadLine(in, line)) {
        const std::optional<std::vector<std::string>> words = SplitLine(line);
        if (words && words->empty()) continue;
        std::string problem = words ? SessionWide(*words) : "a quote is left open";
        ParsedArgs parsed;
        if (problem.empty()) {
            parsed = ParseArgs(*words);
            problem = parsed.error;
        }
        int code = kExitUsage;
        if (problem.empty()) {
            CtlArgs command = parsed.args;
            command.link = args.link;
            command.json = args.json;
            if (command.timeoutSeconds == 0) command.timeoutSeconds = args.timeoutSeconds;
            code = RunCommand(runner, command, print, nullptr);
        } else {
            print.Usage(problem);
        }
        worst = std::max(worst, code);
    }
    return worst;
}

}  // namespace

int RunCtl(const std::vector<std::string>& argv, std::FILE* out, std::FILE* err) {
    const ParsedArgs parsed = ParseArgs(argv);
    const CtlArgs& args = parsed.args;
    const Printer single(out, err, args.json, false);
    if (!parsed.error.empty()) return single.Usage(parsed.error);

    OwnPortMap portMap;
    if (args.link && !args.link->devicePath.empty()) {
        std::string problem;
        if (!portMap.Make(args.link->devicePath, problem)) return single.Usage(problem);
    }
    const bool shell = args.words.size() == 1 && args.words.front() == "shell";
    const bool oneCommand = !shell && args.batchFile.empty();
    // The device a COM number opened is a note of --log's frames, or of --verbose.
    Runner runner(args.log ? err : nullptr, args.verbose ? err : nullptr,
                  oneCommand ? driver::NoticeWait::EndsCommand : driver::NoticeWait::AsInWindow);
    if (oneCommand) {
        std::FILE* progress = !args.json && ::isatty(::fileno(out)) ? out : nullptr;
        return RunCommand(runner, args, single, progress);
    }
    if (args.help) return single.Text(SessionHelp());
    if (!shell && !args.words.empty()) return single.Usage("--batch FILE takes its commands from FILE alone");
    const Printer session(out, err, args.json, true);
    if (shell) return RunSession(runner, args, stdin, session);
    if (const std::string problem = cli::UnreadableFile(args.batchFile); !problem.empty()) return single.Failed(problem);
    std::FILE* file = std::fopen(args.batchFile.c_str(), "r");
    if (!file) return single.Failed(args.batchFile + ": " + std::strerror(errno));
    const int code = RunSession(runner, args, file, session);
    std::fclose(file);
    return code;
}

}  // namespace mc::ctl
