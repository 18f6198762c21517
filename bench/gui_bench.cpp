// The program's start-up and rest, beside a trivial Qt window measured in the same run, both
// under xcb on an Xvfb display of the benchmark's own. Start-up runs from just before exec to
// the first window mapped, as the benchmark's own connection to the display sees it, and to
// the first paint, which both programs report on the monotonic clock. At rest (matrix-control
// on the General page, port listing running, no port connected) both run side by side: CPU
// time from schedstat, system calls counted by strace, resident memory.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "support/child_process.h"
#include "support/file_text.h"

namespace mc::bench {
namespace {

using test::ChildProcess;
using test::FileText;
using test::Pipe;
using test::ReadUntil;

// Start-ups of each program, in pairs whose order alternates, so that neither always starts
// while the other's window is still being torn down; the pause lets that end first.
constexpr int kStartRuns = 100;
constexpr int kStartPauseMs = 30;
constexpr int kStartLimitMs = 10000;
constexpr int kSettleMs = 1000;  // start-up work ends before the rest period

double Monotonic() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each thread's time on a CPU from its schedstat, in seconds (ns resolution).
std::map<std::string, double> ThreadCpuSeconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::map<std::string, double> seconds;
    if (DIR* dir = ::opendir(tasks.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::istringstream line(FileText(tasks + "/" + entry->d_name + "/schedstat"));
            long long ns = 0;
            if (line >> ns) seconds[entry->d_name] = static_cast<double>(ns) * 1e-9;
        }
        ::closedir(dir);
    }
    return seconds;
}

// The CPU time of a process's threads over a period, looked at every second: a thread that
// ends (Qt's pooled threads do after 30 s idle) keeps what it had used until then, and one
// that starts counts from nothing.
class CpuTime {
public:
    explicit CpuTime(pid_t pid) : pid_(pid), last_(ThreadCpuSeconds(pid)) {}
    void Look() {
        std::map<std::string, double> now = ThreadCpuSeconds(pid_);
        for (const auto& [thread, seconds] : now) {
            const auto before = last_.find(thread);
            total_ += seconds - (before != last_.end() ? before->second : 0);
        }
        last_ = std::move(now);
    }
    double Seconds() const { return total_; }

private:
    pid_t pid_;
    std::map<std::string, double> last_;
    double total_ = 0;
};

double RssMegabytes(pid_t pid) {
    std::istringstream status(FileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// An Xvfb display of the benchmark's own, on a number the server picks.
class Display {
public:
    Display() {
        // The number and then its newline, on its stdout; the server stops if it cannot write
        // them. The pipe stays open while it runs, so that nothing it writes later breaks it.
        if (!number_.Open() ||
            !xvfb_.Start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                         {.out = number_.TakeWriteEnd()}))
            return;
        std::string said;
        ReadUntil(number_.ReadEnd(), said, test::Clock::now() + std::chrono::milliseconds(kStartLimitMs),
                  [&] { return said.find('\n') != std::string::npos; });
        if (said.size() > 1 && said.back() == '\n') name_ = ":" + said.substr(0, said.size() - 1);
    }
    const std::string& Name() const { return name_; }

private:
    Pipe number_;
    ChildProcess xvfb_;
    std::string name_;
};

// The benchmark's own connection to the display: hears each top-level window being mapped.
class MapWatch {
public:
    explicit MapWatch(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_) != 0) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t done = xcb_change_window_attributes_checked(connection_, screen->root, XCB_CW_EVENT_MASK, &events);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, done)) {
            std::free(error);
            return;
        }
        ready_ = true;
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;
    bool Ready() const { return ready_; }

    // The monotonic time a window was mapped at, 0 when none was within the limit.
    double NextMap(double until) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) return Monotonic();
            }
            const int left = static_cast<int>((until - Monotonic()) * 1000);
            pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) != 1) return 0;
        }
    }

private:
    xcb_connection_t* connection_;
    bool ready_ = false;
};

struct Program {
    ChildProcess child;
    Pipe errors;
    std::string err;  // read so far

    // The monotonic time of the first paint, as the program reports it; 0 when it does not.
    double FirstPaint(double until) {
        const auto painted = [&] {
            const std::size_t at = err.find("first paint at ");
            return at != std::string::npos && err.find('\n', at) != std::string::npos;
        };
        const auto left = std::chrono::milliseconds(static_cast<long>((until - Monotonic()) * 1000));
        ReadUntil(errors.ReadEnd(), err, test::Clock::now() + left, painted);
        return painted() ? std::stod(err.substr(err.find("first paint at ") + 15)) : 0;
    }
};

// Starts `path` on `display` into `program`; false when there is no child.
bool Start(Program& program, const char* path, const std::string& display) {
    return program.errors.Open() &&
           program.child.Start(path, {}, {.err = program.errors.TakeWriteEnd()},
                               {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"MATRIX_REPORT_FIRST_PAINT", "1"}});
}

// strace counting the system calls of `pid` and its threads until stopped.
class SyscallCount {
public:
    explicit SyscallCount(pid_t pid) : output_("/tmp/mc-bench-strace-" + std::to_string(pid)) {
        strace_.Start("strace", {"-c", "-f", "-p", std::to_string(pid), "-o", output_},
                      {.err = ::open("/dev/null", O_WRONLY | O_CLOEXEC)});
    }
    // The calls counted; -1 without strace. The summary's total line ends "... total".
    long Stop() {
        if (!strace_.Running()) return -1;
        const int code = strace_.Stop(SIGINT, kStartLimitMs);
        const std::string summary = FileText(output_);
        ::unlink(output_.c_str());
        if (code == 127) return -1;  // no strace to run
        std::istringstream lines(summary);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" total") == std::string::npos) continue;
            std::istringstream fields(line);
            double percent = 0, seconds = 0;
            long usecs = 0, calls = 0;
            if (fields >> percent >> seconds >> usecs >> calls) return calls;
        }
        return 0;  // nothing called: strace prints no table
    }

private:
    ChildProcess strace_;
    std::string output_;
};

struct Subject {
    const char* path;
    Figure mapped, painted, cpu, syscalls, rss;
};

Subject MakeSubject(const char* path, const std::string& name) {
    return {path,
            {name + ", exec to first window mapped", "ms", {}, 0, ""},
            {name + ", exec to first paint", "ms", {}, 0, ""},
            {name + " at rest, CPU (schedstat)", "%", {}, 0, ""},
            {name + " at rest, system calls", "/s", {}, 0, ""},
            {name + " at rest, resident memory", "MB", {}, 0, ""}};
}

bool TimeStart(Subject& subject, const std::string& display, MapWatch& maps) {
    const double exec = Monotonic();
    Program program;
    const bool started = Start(program, subject.path, display);
    const double until = exec + kStartLimitMs / 1000.0;
    const double mapped = started ? maps.NextMap(until) : 0;
    const double painted = mapped > 0 ? program.FirstPaint(until) : 0;
    program.child.Stop();
    if (painted == 0) {
        std::printf("GUI: %s did not map and paint a window: %s\n", subject.path, program.err.c_str());
        return false;
    }
    subject.mapped.runs.push_back(1000.0 * (mapped - exec));
    subject.painted.runs.push_back(1000.0 * (painted - exec));
    return true;
}

// Both programs at rest over the same period.
bool TimeRest(std::vector<Subject*> subjects, const std::string& display, int restSeconds) {
    // Each stopped when it goes out of scope, at the latest.
    std::vector<std::unique_ptr<Program>> programs;
    for (Subject* subject : subjects) {
        Program& program = *programs.emplace_back(std::make_unique<Program>());
        if (!Start(program, subject->path, display) || program.FirstPaint(Monotonic() + kStartLimitMs / 1000.0) == 0) {
            std::printf("GUI: %s did not start\n", subject->path);
            return false;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    std::vector<std::unique_ptr<SyscallCount>> counts;
    std::vector<CpuTime> cpu;
    for (const auto& program : programs) {
        counts.push_back(std::make_unique<SyscallCount>(program->child.Pid()));
        cpu.emplace_back(program->child.Pid());
    }
    const double restStart = Monotonic();
    for (int second = 0; second < restSeconds; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (CpuTime& time : cpu) time.Look();
    }
    const double rested = Monotonic() - restStart;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        subjects[i]->cpu.runs.push_back(100.0 * cpu[i].Seconds() / rested);
        if (const long calls = counts[i]->Stop(); calls >= 0) subjects[i]->syscalls.runs.push_back(calls / rested);
        subjects[i]->rss.runs.push_back(RssMegabytes(programs[i]->child.Pid()));
        programs[i]->child.Stop();
    }
    return true;
}

// `figure` against the same figure of the reference program.
void PrintAgainst(Figure figure, const Figure& reference) {
    figure.reference = Percentile(reference.runs, 50);
    figure.referenceName = "trivial Qt window, same run";
    PrintFigure(figure);
}

int Run(int restSeconds) {
    // An empty port map of its own: the fixed table of ports applies, as on a fresh machine.
    test::ScopedPortMap portMap;
    const Display display;
    if (display.Name().empty()) {
        std::printf("GUI: no Xvfb display\n");
        return 1;
    }
    MapWatch maps(display.Name());
    if (!maps.Ready()) {
        std::printf("GUI: cannot watch the display %s\n", display.Name().c_str());
        return 1;
    }
    Subject program = MakeSubject(MATRIX_CONTROL_PATH, "GUI");
    Subject trivial = MakeSubject(TRIVIAL_WINDOW_PATH, "trivial Qt window");
    for (int run = 0; run < kStartRuns; ++run) {
        Subject* const first = run % 2 == 0 ? &program : &trivial;
        for (Subject* subject : {first, first == &program ? &trivial : &program}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStartPauseMs));
            if (!TimeStart(*subject, display.Name(), maps)) return 1;
        }
    }
    if (!TimeRest({&program, &trivial}, display.Name(), restSeconds)) return 1;

    std::printf("GUI platform: xcb on Xvfb %s, %d start-ups each, %d s at rest\n", display.Name().c_str(), kStartRuns,
                restSeconds);
    for (Figure Subject::*figure : {&Subject::mapped, &Subject::painted, &Subject::cpu, &Subject::syscalls, &Subject::rss}) {
        PrintFigure(trivial.*figure);
        PrintAgainst(program.*figure, trivial.*figure);
    }
    if (program.syscalls.runs.empty()) std::printf("GUI: no strace, system calls not counted\n");
    return 0;
}

}  // namespace
}  // namespace mc::bench

// The rest period in seconds may be given; 60 by default.
int main(int argc, char** argv) { return mc::bench::Run(argc > 1 ? std::atoi(argv[1]) : 60); }
