// Latency of the serial path: from the last byte of a reply written to the pseudo-terminal
// to the General page's decoder acting on it (the key-beep box follows each beep-state
// reply), through the reader thread and the relay window, on the real event loop. The
// reference, in the same run: a bare reader, one thread blocked in read() on a second
// pseudo-terminal's port side, timed from the same kind of write to its read's return. Both
// are measured on the machine as it is and loaded by one spinning process per core.

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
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
constexpr int kBarePort = 6;
constexpr int kRuns = 5;
constexpr int kRepliesPerRun = 2000;
constexpr int kWaitMs = 2000;
constexpr unsigned kLoadLimitSeconds = 120;  // a spinner left behind stops by itself

// The device's beep-state reply, on or off.
std::string BeepStateReply(sim::MatrixDevice& device, bool on) {
    device.State().keyBeep = on;
    const CommandFrame ask = BuildFrame(command::kBeepState);
    std::string bytes;
    for (const sim::DeviceReply& reply : device.Receive(ask)) bytes.append(reply.bytes.begin(), reply.bytes.end());
    return bytes;
}

// p50, p99 and p99.9 of every run, in ms.
struct Latencies {
    Figure p50, p99, p999;

    Latencies(const std::string& name, const Latencies* reference)
        : p50{name + ", p50", "ms", {}, 0, ""},
          p99{name + ", p99", "ms", {}, 0, ""},
          p999{name + ", p99.9", "ms", {}, 0, ""},
          reference_(reference) {}
    void Add(const std::vector<double>& ms) {
        p50.runs.push_back(Percentile(ms, 50));
        p99.runs.push_back(Percentile(ms, 99));
        p999.runs.push_back(Percentile(ms, 99.9));
    }
    void Print() const {
        for (auto member : {&Latencies::p50, &Latencies::p99, &Latencies::p999}) {
            Figure figure = this->*member;
            if (reference_ != nullptr) {
                figure.reference = Percentile((reference_->*member).runs, 50);
                figure.referenceName = "bare pty reader, same run";
            }
            PrintFigure(figure);
        }
    }

private:
    const Latencies* reference_ = nullptr;
};

// One thread blocked in read() on the port side of its own pseudo-terminal, as little as a
// program can do to hear a device.
class BareReader {
public:
    explicit BareReader(const test::PtyPeer& peer) : peer_(peer) {
        port_ = ::open(peer.PortPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (port_ < 0 || ::tcgetattr(port_, &raw) != 0) return;
        ::cfmakeraw(&raw);
        ::tcsetattr(port_, TCSANOW, &raw);
        done_ = ::eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { Read(); });
    }
    ~BareReader() {
        stop_ = true;
        if (thread_.joinable()) {
            peer_.Write("x");
            thread_.join();
        }
        if (done_ >= 0) ::close(done_);
        if (port_ >= 0) ::close(port_);
    }
    BareReader(const BareReader&) = delete;
    BareReader& operator=(const BareReader&) = delete;
    bool Ready() const { return thread_.joinable(); }

    // Milliseconds from the write of `reply` to the read that took its last byte.
    double TimeOne(const std::string& reply) {
        wanted_ = reply.size();
        const double written = NowSeconds();
        if (!peer_.Write(reply)) return -1;
        std::uint64_t count = 0;
        if (::read(done_, &count, sizeof count) != sizeof count) return -1;
        return 1000.0 * (readAt_ - written);
    }

private:
    void Read() {
        char buffer[512];
        std::size_t got = 0;
        while (!stop_) {
            const ssize_t n = ::read(port_, buffer, sizeof buffer);
            if (n <= 0) return;
            if ((got += static_cast<std::size_t>(n)) < wanted_) continue;
            readAt_ = NowSeconds();
            got = 0;
            const std::uint64_t one = 1;
            if (::write(done_, &one, sizeof one) != sizeof one) return;
        }
    }

    const test::PtyPeer& peer_;
    int port_ = -1;
    int done_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> wanted_{0};
    std::atomic<double> readAt_{0};
    std::thread thread_;
};

// One process spinning on every core until destroyed.
class Load {
public:
    Load() {
        for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::alarm(kLoadLimitSeconds);
                std::atomic<unsigned long> spins{0};
                for (;;) spins.fetch_add(1, std::memory_order_relaxed);
            }
            if (pid > 0) spinners_.push_back(pid);
        }
    }
    ~Load() {
        for (const pid_t pid : spinners_) ::kill(pid, SIGKILL);
        for (const pid_t pid : spinners_) ::waitpid(pid, nullptr, 0);
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<pid_t> spinners_;
};

int Run() {
    test::ScopedPortMap portMap;
    // Every other number leads nowhere, so the port listing sees no port of the machine.
    for (int n = kFirstComPort; n <= kLastComPort; ++n)
        if (n != kPtyPort && n != kBarePort) LinkPort(n, portMap.Folder() + "/none");
    test::PtyPeer peer(kPtyPort);
    test::PtyPeer barePeer(kBarePort);
    if (!peer.Ready() || !barePeer.Ready()) {
        std::printf("serial latency: no pseudo-terminal\n");
        return 1;
    }
    test::RealLinks app;
    sim::MatrixDevice device;
    CGeneralPage& page = app.program.general;
    page.Create(page.PageTemplate());

    // Connect as a person does, the device answering the page's queries.
    const int watch = app.loop.WatchHandle(peer.Master(), true, false, [&](int events) {
        if ((events & HandleReadable) == 0) return;
        const std::string got = peer.ReadAvailable();
        for (const sim::DeviceReply& reply :
             device.Receive({reinterpret_cast<const std::uint8_t*>(got.data()), got.size()}))
            peer.Write({reinterpret_cast<const char*>(reply.bytes.data()), reply.bytes.size()});
    });
    page.Click(general::kSerialConnect);
    const bool connected =
        app.state.comOpen == 1 && app.loop.RunUntil([&] { return page.IsChecked(general::kBeepCheck); }, kWaitMs);
    app.loop.RunUntil([] { return false; }, 300);  // the connect's exchanges end
    app.loop.UnwatchHandle(watch);
    if (!connected) {
        std::printf("serial latency: the page did not connect\n");
        return 1;
    }
    peer.ReadAvailable();
    BareReader bare(barePeer);
    if (!bare.Ready()) {
        std::printf("serial latency: the bare reader cannot open its pseudo-terminal\n");
        return 1;
    }

    const std::string replies[2] = {BeepStateReply(device, false), BeepStateReply(device, true)};
    bool on = page.IsChecked(general::kBeepCheck);
    auto timePage = [&](std::vector<double>& ms) {
        on = !on;
        if (!peer.Write(replies[on ? 1 : 0])) return false;
        const double written = NowSeconds();
        if (!app.loop.RunUntil([&] { return page.IsChecked(general::kBeepCheck) == on; }, kWaitMs)) return false;
        ms.push_back(1000.0 * (NowSeconds() - written));
        return true;
    };
    for (const bool loaded : {false, true}) {
        const std::string machine = loaded ? "loaded by a spinner a core" : "machine as it is";
        Latencies bareFigures("bare pty reader, " + machine, nullptr);
        Latencies pageFigures("serial reply to decoder, " + machine, &bareFigures);
        const std::unique_ptr<Load> load = loaded ? std::make_unique<Load>() : nullptr;
        for (int run = 0; run < kRuns; ++run) {
            std::vector<double> pageMs, bareMs;
            // Alternated, so both meet the same moments of the machine.
            for (int i = 0; i < kRepliesPerRun; ++i) {
                if (!timePage(pageMs)) break;
                if (const double ms = bare.TimeOne(replies[0]); ms >= 0) bareMs.push_back(ms);
            }
            if (pageMs.size() != kRepliesPerRun) {
                std::printf("serial latency: a reply was not decoded\n");
                return 1;
            }
            pageFigures.Add(pageMs);
            bareFigures.Add(bareMs);
        }
        bareFigures.Print();
        pageFigures.Print();
    }
    page.Click(general::kSerialConnect);
    return 0;
}

}  // namespace
}  // namespace mc::bench

int main() { return mc::bench::Run(); }
