// Bytes per second that the serial reader hands to its owner, one synchronous delivery per
// byte, over a pseudo-terminal; also as a multiple of a 19200-baud line (1920 bytes/s).

#include <benchmark/benchmark.h>

#include <string>

#include "../tests/serial/pty_peer.h"
#include "link/messages.h"
#include "link/system_serial_ports.h"
#include "platform/real_event_loop.h"
#include "platform/window.h"

namespace mc {
namespace {

constexpr double kLineBytesPerSecond = 19200.0 / 10.0;  // 8N1: ten bits a byte

class CountingWindow : public Window {
public:
    using Window::Window;
    std::int64_t bytes = 0;

protected:
    void OnMessage(MessageId msg, WPARAM, LPARAM) override {
        if (msg == WM_SERIAL_RXCHAR) ++bytes;
    }
};

void BM_SerialDelivery(benchmark::State& state) {
    constexpr int kPort = 3;
    const auto blockSize = static_cast<std::size_t>(state.range(0));
    test::ScopedPortMap map;
    test::PtyPeer peer(kPort);
    RealEventLoop loop;
    CountingWindow owner(loop);
    SystemSerialPorts ports;
    auto channel = ports.CreateChannel();
    if (!peer.Ready() || !channel->OpenPort(owner, kPort, 19200, 'N', 8, 1, kCommRxChar | kCommRxFlag, 512) ||
        !channel->StartReader()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // A round trip first, so that the reader's start-up purge cannot eat the first block.
    const std::uint8_t ping[] = {'!'};
    channel->WriteBytes(ping);
    pollfd answer{peer.Master(), POLLIN, 0};
    if (poll(&answer, 1, 2000) != 1 || peer.ReadAvailable() != "!") {
        state.SkipWithError("the reader did not start");
        return;
    }
    const std::string block(blockSize, 'x');
    std::int64_t expected = 0;
    for (auto _ : state) {
        expected += static_cast<std::int64_t>(block.size());
        for (std::size_t sent = 0; sent < block.size();) {
            const ssize_t n = ::write(peer.Master(), block.data() + sent, block.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            loop.RunUntil([&] { return n > 0 || owner.bytes < expected; }, 10);
        }
        if (!loop.RunUntil([&] { return owner.bytes >= expected; }, 5000)) {
            state.SkipWithError("bytes did not arrive");
            break;
        }
    }
    state.SetBytesProcessed(owner.bytes);
    state.counters["times_19200_baud"] =
        benchmark::Counter(static_cast<double>(owner.bytes) / kLineBytesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SerialDelivery)->Arg(13)->Arg(1024)->UseRealTime();

}  // namespace
}  // namespace mc
