// A switch over TCP on loopback: the Matrix page, shown as the main window shows it, clicks
// an input and waits for the acknowledged input on the output's display, against matrix-sim
// as a separate process with no reply latency. The reference, in the same run and against
// the same simulator: a bare socket client, blocking send and receive of the same switch
// commands until all of their replies' bytes are in.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/loopback_peer.h"
#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "link/command_set.h"
#include "sim/matrix_device.h"
#include "support/real_links.h"
#include "support/sim_process.h"

namespace mc::bench {
namespace {

using matrix::kOutputs;

constexpr int kRuns = 5;
constexpr int kSwitchesPerRun = 1000;
constexpr int kWaitMs = 3000;
constexpr double kRunLimitSeconds = 30;
constexpr int kSimPort = 8000;

// The least a program can do to switch: one blocking socket, each command written whole and
// its replies read whole, their length known from the device model.
class BareClient {
public:
    explicit BareClient(const std::string& ip) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kSimPort);
        const int one = 1;
        connected_ = fd_ >= 0 && ::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) == 1 &&
                     ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0 &&
                     ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~BareClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;
    bool Connected() const { return connected_; }

    // Milliseconds from sending input `input` to `output` to the last byte of the replies.
    double TimeSwitch(int input, int output) {
        const CommandFrame frame = CMatrixPage::SwitchFrame(input, output);
        std::size_t expected = 0;
        for (const sim::DeviceReply& reply : model_.Receive(frame)) expected += reply.bytes.size();
        const double sent = NowSeconds();
        if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) return -1;
        std::uint8_t buffer[512];
        for (std::size_t got = 0; got < expected;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return -1;
            got += static_cast<std::size_t>(n);
        }
        return 1000.0 * (NowSeconds() - sent);
    }

private:
    int fd_;
    bool connected_ = false;
    sim::MatrixDevice model_;  // says how many bytes the simulator answers
};

// The bare client's runs, before the page connects: the simulator serves one connection.
bool TimeBareClient(const std::string& ip, Figure& median, Figure& p99) {
    BareClient client(ip);
    if (!client.Connected()) return false;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        for (int i = 0; i < kSwitchesPerRun; ++i) {
            const double ms = client.TimeSwitch(i % 4 + 1, i % 4 + 1);
            if (ms < 0) return false;
            times.push_back(ms);
        }
        median.runs.push_back(Percentile(times, 50));
        p99.runs.push_back(Percentile(times, 99));
    }
    return true;
}

int Run() {
    // An address of this process's own, so that a simulator of a test never answers.
    const std::string ip = test::OwnLoopbackAddress();
    test::ScopedPortMap folder;
    test::SimProcess sim;
    if (!sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip}, "", folder.Folder() + "/sim.out")) {
        std::printf("tcp switch: matrix-sim did not start: %s\n", sim.Output().c_str());
        return 1;
    }
    Figure bareMedian{"bare socket client, switch, median", "ms", {}, 0, ""};
    Figure bareP99{"bare socket client, switch, p99", "ms", {}, 0, ""};
    if (!TimeBareClient(ip, bareMedian, bareP99)) {
        std::printf("tcp switch: the bare client could not switch\n");
        return 1;
    }
    test::RealLinks app;
    app.TcpLinkTo(ip);
    CMatrixPage& page = app.program.matrix;
    if (!app.ShowOverTcp(kTabMatrix, kWaitMs)) {
        std::printf("tcp switch: no connection\n");
        return 1;
    }
    if (!app.loop.RunUntil([&] { return page.matrixBusy == 0; }, kWaitMs)) {
        std::printf("tcp switch: the read-back did not end\n");
        return 1;
    }

    Figure median{"tcp switch, click to shown, median", "ms", {}, 0, "bare socket client, same run"};
    Figure p99{"tcp switch, click to shown, p99", "ms", {}, 0, "bare socket client, same run"};
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        const double runEnd = NowSeconds() + kRunLimitSeconds;
        for (int i = 0; i < kSwitchesPerRun && NowSeconds() < runEnd; ++i) {
            // Every output in turn, each to another input than it has.
            const auto& out = kOutputs[static_cast<std::size_t>(i % 4)];
            const int input = page.CurrentInput(out.number) % 4 + 1;
            const std::string shown = std::to_string(input);
            const double clicked = NowSeconds();
            page.Click(out.inputs[static_cast<std::size_t>(input - 1)]);
            if (!app.loop.RunUntil(
                    [&] { return page.matrixBusy == 0 && page.Display(out.number).Text() == shown; }, kWaitMs)) {
                std::printf("tcp switch: switch %d was not acknowledged\n", i);
                return 1;
            }
            times.push_back(1000.0 * (NowSeconds() - clicked));
        }
        median.runs.push_back(Percentile(times, 50));
        p99.runs.push_back(Percentile(times, 99));
    }
    median.reference = Percentile(bareMedian.runs, 50);
    p99.reference = Percentile(bareP99.runs, 50);
    for (const Figure* figure : {&bareMedian, &bareP99, &median, &p99}) PrintFigure(*figure);
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main() { return mc::bench::Run(); }
