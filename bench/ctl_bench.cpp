// matrix-ctl's commands, each a process from start to exit as a script runs it, against the
// time its protocol needs: the program's own waits (the TCP connect's check 100 ms after
// Connect, the serial Status's 200 ms before its first query, a tab's 150 ms before its page
// takes up the link) plus the wire time of every byte both ways on the paced serial line
// (19200 bit/s, 11 bits a byte once the pages set 8N2), as the simulator logged them. Over
// TCP on loopback the wire time is nil.

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "paced_line.h"
#include "support/ctl_process.h"
#include "support/file_text.h"
#include "support/sim_process.h"

namespace mc::bench {
namespace {

constexpr int kRuns = 5;
constexpr double kBitsPerByte = 11;
constexpr double kTabResumeMs = 150;
constexpr double kSerialStatusFirstQueryMs = 200;
constexpr double kTcpConnectCheckMs = 100;

// The commands whose every wait is a timer of the program or an exchange on the line. (An
// EDID row's page reads the inputs' states while its tab's 150 ms run, so no sum of the two
// is its floor.)
struct CommandCase {
    const char* name;
    std::vector<std::string> words;
    double serialWaitsMs;  // the program's timers the command runs through, on each link
    double tcpWaitsMs;
};

const CommandCase kCases[] = {
    {"status", {"status"}, kSerialStatusFirstQueryMs + kTabResumeMs, kTcpConnectCheckMs + kTabResumeMs},
    {"routing", {"routing"}, kTabResumeMs, kTcpConnectCheckMs + kTabResumeMs},
    {"route", {"route", "2", "B"}, kTabResumeMs, kTcpConnectCheckMs + kTabResumeMs},
    {"beep", {"beep", "off"}, 0, kTcpConnectCheckMs},
};

// The bytes of every frame the simulator took and gave in `log` ("rx frame: A5 5B ...").
std::size_t FrameBytes(const std::string& log) {
    std::size_t bytes = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t frame = line.find("x frame: ");
        if (frame != std::string::npos) bytes += (line.size() - frame - 9 + 1) / 3;
    }
    return bytes;
}

bool Measure(const char* linkName, const std::vector<std::string>& link, bool paced, const std::string& portMap,
             const std::string& simLog) {
    for (const CommandCase& c : kCases) {
        std::vector<std::string> args = link;
        args.insert(args.end(), c.words.begin(), c.words.end());
        Figure figure{std::string(linkName) + " matrix-ctl " + c.name, "ms", {}, 0, "protocol time"};
        for (int run = 0; run < kRuns; ++run) {
            const std::size_t logged = test::FileText(simLog).size();
            const double start = NowSeconds();
            const test::CtlExit exit = test::RunCtl(args, portMap);
            const double took = 1000.0 * (NowSeconds() - start);
            if (exit.code != 0) {
                std::printf("ctl: %s %s failed: %s\n", linkName, c.name, exit.err.c_str());
                return false;
            }
            const std::size_t bytes = FrameBytes(test::FileText(simLog).substr(logged));
            const double wireMs = paced ? 1000.0 * static_cast<double>(bytes) * kBitsPerByte / kPacedLineRate : 0;
            figure.reference = (paced ? c.serialWaitsMs : c.tcpWaitsMs) + wireMs;
            figure.runs.push_back(took);
        }
        PrintFigure(figure);
    }
    return true;
}

int Run() {
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap portMap;
    if (!portMap.LeadOtherPortsNowhere(1)) return std::printf("ctl: no port map\n"), 1;
    test::SimProcess sim;
    const std::string simLog = portMap.Folder() + "/sim.log";
    if (!sim.StartToFile({"--tcp", ip + ":0", "--udp-bind", ip, "--com", "1", "--line-rate",
                          std::to_string(static_cast<int>(kPacedLineRate)), "--log", simLog},
                         portMap.Folder(), portMap.Folder() + "/sim.out")) {
        std::printf("ctl: matrix-sim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    const bool ok =
        Measure("paced serial", {"--port", "COM1"}, true, portMap.Folder(), simLog) &&
        Measure("tcp", {"--tcp", ip + ":" + std::to_string(sim.TcpPort())}, false, portMap.Folder(), simLog);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace mc::bench

int main() { return mc::bench::Run(); }
