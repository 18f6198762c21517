// matrix-sim: the simulated switcher served over TCP, UDP and a pseudo-terminal at once,
// for running the program by hand and for tests over real links.

#include <arpa/inet.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/command_line.h"
#include "com_port_entry.h"
#include "device_host.h"
#include "poll_loop.h"
#include "pty_link.h"
#include "routing_report.h"
#include "sim/discovery_reply.h"
#include "sim/matrix_device.h"
#include "sim/netconfig_reply.h"
#include "sim_options.h"
#include "tcp_server.h"
#include "traffic_log.h"
#include "transfer_store.h"
#include "udp_responder.h"

namespace {

using namespace mc;
using namespace mc::simprog;

constexpr int kExitSetupFailed = cli::kExitFailure;

// Returns the exit status, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "matrix-sim: %s\n", message.c_str());
    return kExitSetupFailed;
}

// SIGINT and SIGTERM arrive as a readable descriptor, so that shutdown runs on the loop.
int StopSignals() {
    // Blocked before the descriptor is made: an unblocked SIGINT would end the process by its
    // default action instead of staying pending for the descriptor.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Builds everything in order of dependence, then runs the loop. The locals are destroyed in
// reverse order, so the log, the device and the loop outlive the links that were handed them.
int Serve(const SimOptions& options) {
    TrafficLog log;
    std::string error;
    if (!options.logTarget.empty() && !log.Open(options.logTarget, error)) return Fail("--log: " + error);
    for (const std::string& dir : {options.saveEdidDir, options.saveFirmwareDir}) {
        std::error_code ec;
        // create_directories returns false for a directory that already exists, so the comma drops
        // its result and lets ec alone decide.
        if (!dir.empty() && (std::filesystem::create_directories(dir, ec), ec)) return Fail(dir + ": " + ec.message());
    }
    TransferStore store(options.saveEdidDir, options.saveFirmwareDir);
    sim::MatrixDevice device(options.state);
    device.Faults() = options.faults;
    DeviceHost host(device, log, store);
    PollLoop loop;

    const int signals = StopSignals();
    if (signals < 0) return Fail("cannot watch for signals");
    // The signal is not read from the descriptor, which stays readable; Stop ends the loop before
    // the next poll.
    loop.Watch(signals, [&] { loop.Stop(0); });

    TcpServer tcp(loop, host, log);
    if (!tcp.Listen(options.tcp, error)) return Fail(error);
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &options.tcp.sin_addr, address, sizeof address);
    std::printf("matrix-sim: TCP on %s:%u\n", address, tcp.Port());

    UdpResponder search(loop, log, "search", [&](std::span<const std::uint8_t> datagram) {
        // Stays empty for a datagram that is not a search request. The device state is read afresh
        // for each one that is.
        std::optional<std::vector<std::uint8_t>> answer;
        if (sim::IsDiscoveryRequest({datagram.begin(), datagram.end()})) answer = sim::BuildDiscoveryReply(device.State());
        return answer;
    });
    UdpResponder netConfig(loop, log, "config", [&](std::span<const std::uint8_t> datagram) {
        return sim::AnswerNetConfig(device.State(), datagram);
    });
    if (!search.Bind(options.udpBind, kDiscoveryPort, error)) return Fail(error);
    if (!netConfig.Bind(options.udpBind, sim::kNetConfigPort, error)) return Fail(error);
    ::inet_ntop(AF_INET, &options.udpBind, address, sizeof address);
    std::printf("matrix-sim: UDP on %s:%u and %u\n", address, kDiscoveryPort, sim::kNetConfigPort);

    // Without --com the link is not opened, and so watches nothing.
    PtyLink serial(loop, host, log, options.lineRate);
    ComPortEntry comEntry;
    if (options.comPort != 0) {
        // Claim needs the slave path, which Open fills in, so the order of the two matters.
        if (!serial.Open(error) || !comEntry.Claim(options.comPort, serial.SlavePath(), error)) return Fail(error);
        std::printf("matrix-sim: COM%d is %s (%s)\n", options.comPort, serial.SlavePath().c_str(),
                    comEntry.EntryPath().c_str());
    }
    std::printf("matrix-sim: routing %s\n", RoutingText(device.State()).c_str());
    std::printf("matrix-sim: ready\n");
    // Into a pipe or a file stdout is fully buffered, and a reader waiting for the ready line
    // would see nothing while the loop runs.
    std::fflush(stdout);
    return loop.Run();
}

}  // namespace

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    SimOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fputs(cli::UsageText("matrix-sim", error).c_str(), stderr);
        return cli::kExitUsage;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::fputs(cli::VersionText("matrix-sim").c_str(), stdout);
        return 0;
    }
    return Serve(options);
}
