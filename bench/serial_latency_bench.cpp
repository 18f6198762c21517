// Latency of the serial path: from the last byte of a reply written to the pseudo-terminal
// to the General page's decoder acting on it (the key-beep box follows each beep-state
// reply), through the reader thread and the relay window, on the real event loop.

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/serial/pty_peer.h"
#include "figures.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "support/real_links.h"
#include "link/command_set.h"
#include "sim/matrix_device.h"

namespace mc::bench {
namespace {

constexpr int kPtyPort = 5;
constexpr int kRuns = 5;
constexpr int kRepliesPerRun = 400;
constexpr int kWaitMs = 2000;

// The device's beep-state reply, on or off.
std::string BeepStateReply(sim::MatrixDevice& device, bool on) {
    device.State().keyBeep = on;
    const CommandFrame ask = BuildFrame(command::kBeepState);
    std::string bytes;
    for (const sim::DeviceReply& reply : device.Receive(ask)) bytes.append(reply.bytes.begin(), reply.bytes.end());
    return bytes;
}

int Run() {
    test::ScopedPortMap portMap;
    // Every other number leads nowhere, so the port listing sees no port of the machine.
    for (int n = kFirstComPort; n <= kLastComPort; ++n)
        if (n != kPtyPort) LinkPort(n, portMap.Folder() + "/none");
    test::PtyPeer peer(kPtyPort);
    if (!peer.Ready()) {
        std::printf("serial latency: no pseudo-terminal\n");
        return 1;
    }
    test::RealLinks app;
    sim::MatrixDevice device;
    CGeneralPage& page = app.program.general;
    page.Create(page.PageTemplate());

    // Connect as a person does, the device answering the page's queries.
    const int watch = app.loop.WatchFd(peer.Master(), true, false, [&](int events) {
        if ((events & FdReadable) == 0) return;
        const std::string got = peer.ReadAvailable();
        for (const sim::DeviceReply& reply :
             device.Receive({reinterpret_cast<const std::uint8_t*>(got.data()), got.size()}))
            peer.Write({reinterpret_cast<const char*>(reply.bytes.data()), reply.bytes.size()});
    });
    page.Click(general::kSerialConnect);
    const bool connected =
        app.state.comOpen == 1 && app.loop.RunUntil([&] { return page.IsChecked(general::kBeepCheck); }, kWaitMs);
    app.loop.RunUntil([] { return false; }, 300);  // the connect's exchanges end
    app.loop.UnwatchFd(watch);
    if (!connected) {
        std::printf("serial latency: the page did not connect\n");
        return 1;
    }
    peer.ReadAvailable();

    const std::string replies[2] = {BeepStateReply(device, false), BeepStateReply(device, true)};
    Figure median{"serial reply to decoder, median", "ms", {}, 0.5, "the p99's target"};
    Figure p99{"serial reply to decoder, p99", "ms", {}, 0.5, "target"};
    bool on = true;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> latencies;
        for (int i = 0; i < kRepliesPerRun; ++i) {
            on = !on;
            if (!peer.Write(replies[on ? 1 : 0])) break;
            const double written = NowSeconds();
            if (!app.loop.RunUntil([&] { return page.IsChecked(general::kBeepCheck) == on; }, kWaitMs)) break;
            latencies.push_back(1000.0 * (NowSeconds() - written));
        }
        if (latencies.size() != kRepliesPerRun) {
            std::printf("serial latency: a reply was not decoded\n");
            return 1;
        }
        median.runs.push_back(Percentile(latencies, 50));
        p99.runs.push_back(Percentile(latencies, 99));
    }
    PrintFigure(median);
    PrintFigure(p99);
    page.Click(general::kSerialConnect);
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main() { return mc::bench::Run(); }
