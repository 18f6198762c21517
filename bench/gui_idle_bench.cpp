// The program at rest: matrix-control on the General page with the port listing running and
// no port connected, under Qt's offscreen platform. Start-up runs from just before exec to
// the first paint of the main window, which the program reports on the monotonic clock when
// MATRIX_REPORT_FIRST_PAINT is set; then CPU time as a share of one core and the resident
// memory over the rest period.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../tests/serial/pty_peer.h"
#include "figures.h"

namespace mc::bench {
namespace {

constexpr int kRuns = 3;
constexpr int kStartLimitMs = 10000;

double Monotonic() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// User plus system time from /proc/<pid>/stat, in seconds (clock-tick resolution).
double StatCpuSeconds(pid_t pid) {
    const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t afterName = stat.rfind(')');
    if (afterName == std::string::npos) return 0;
    std::istringstream fields(stat.substr(afterName + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time on a CPU of all the process's threads from their schedstat, in seconds (ns resolution).
double SchedCpuSeconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = ::opendir(tasks.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::istringstream line(FileText(tasks + "/" + entry->d_name + "/schedstat"));
            long long ns = 0;
            if (line >> ns) total += static_cast<double>(ns) * 1e-9;
        }
        ::closedir(dir);
    }
    return total;
}

double RssMegabytes(pid_t pid) {
    std::istringstream status(FileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Program {
    pid_t pid = -1;
    int errFd = -1;
};

Program Start() {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("MATRIX_REPORT_FIRST_PAINT", "1", 1);
        char* argv[] = {const_cast<char*>(MATRIX_CONTROL_PATH), nullptr};
        ::execv(MATRIX_CONTROL_PATH, argv);
        ::_exit(127);
    }
    ::close(err[1]);
    return {pid, err[0]};
}

// The monotonic time of the first paint, as the program reports it; 0 when it does not.
double FirstPaint(int errFd) {
    std::string text;
    const double end = Monotonic() + kStartLimitMs / 1000.0;
    for (;;) {
        const std::size_t at = text.find("first paint at ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) return std::stod(text.substr(at + 15));
        const int left = static_cast<int>((end - Monotonic()) * 1000);
        pollfd p{errFd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) != 1) return 0;
        char buffer[512];
        const ssize_t n = ::read(errFd, buffer, sizeof buffer);
        if (n <= 0) return 0;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

void Stop(const Program& program) {
    ::kill(program.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(program.pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(program.pid, &status, WNOHANG) == 0) {
        ::kill(program.pid, SIGKILL);
        ::waitpid(program.pid, &status, 0);
    }
    ::close(program.errFd);
}

int Run(int restSeconds) {
    // An empty port map of its own: the fixed table of ports applies, as on a fresh machine.
    test::ScopedPortMap portMap;
    Figure startUp{"GUI start-up, exec to first paint", "ms", {}, 50, "target"};
    Figure cpuTicks{"GUI at rest, CPU (/proc stat ticks)", "%", {}, 0.05, "target"};
    Figure cpuSched{"GUI at rest, CPU (schedstat)", "%", {}, 0.05, "target"};
    Figure rss{"GUI at rest, resident memory", "MB", {}, 40, "target"};
    for (int run = 0; run < kRuns; ++run) {
        const double exec = Monotonic();
        const Program program = Start();
        const double painted = program.pid > 0 ? FirstPaint(program.errFd) : 0;
        if (painted == 0) {
            std::printf("GUI: matrix-control did not report its first paint\n");
            if (program.pid > 0) Stop(program);
            return 1;
        }
        startUp.runs.push_back(1000.0 * (painted - exec));
        std::this_thread::sleep_for(std::chrono::seconds(1));  // start-up work settles
        const double ticksBefore = StatCpuSeconds(program.pid), schedBefore = SchedCpuSeconds(program.pid);
        const double restStart = Monotonic();
        std::this_thread::sleep_for(std::chrono::seconds(restSeconds));
        const double rested = Monotonic() - restStart;
        cpuTicks.runs.push_back(100.0 * (StatCpuSeconds(program.pid) - ticksBefore) / rested);
        cpuSched.runs.push_back(100.0 * (SchedCpuSeconds(program.pid) - schedBefore) / rested);
        rss.runs.push_back(RssMegabytes(program.pid));
        Stop(program);
    }
    std::printf("GUI platform: offscreen, %d s at rest per run\n", restSeconds);
    for (const Figure* figure : {&startUp, &cpuTicks, &cpuSched, &rss}) PrintFigure(*figure);
    return 0;
}

}  // namespace
}  // namespace mc::bench

// The rest period in seconds may be given; 30 by default.
int main(int argc, char** argv) { return mc::bench::Run(argc > 1 ? std::atoi(argv[1]) : 30); }
