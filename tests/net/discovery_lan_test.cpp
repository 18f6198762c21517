#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "link/app_state.h"
#include "general/device_search.h"
#include "link/messages.h"
#include "platform/system_network.h"
#include "testing/virtual_event_loop.h"
#include "private_lan.h"
#include "support/recording_window.h"

namespace mc {
namespace {

using test::kIpListId;
using test::kReceivedLogId;
using test::RecordingWindow;

// A switcher's search answer on the same host: it shares port 30600 with the program and
// broadcasts its reply, since a datagram sent to a shared port reaches only one of the
// sockets bound there, while a broadcast reaches all of them.
class AnsweringDevice {
public:
    explicit AnsweringDevice(std::uint8_t lastOctet) : fd_(test::OpenSharedUdp(kDiscoveryPort)), lastOctet_(lastOctet) {}
    ~AnsweringDevice() { ::close(fd_); }

    // Waits (at most a second) for the request "a" and answers it.
    bool AnswerRequest() {
        // Larger than the one-byte request, so a longer datagram cannot be cut down to one byte
        // and pass for it.
        std::uint8_t datagram[1500];
        // Broadcasts reach every socket on the port, so a later device also receives the 64-byte
        // replies of earlier ones and has to skip them. Each datagram skipped starts a new
        // one-second wait.
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 1000) != 1) return false;
            ssize_t n = ::recv(fd_, datagram, sizeof datagram, 0);
            if (n == 1 && datagram[0] == 'a') break;
        }
        // Bytes 0 to 5 hold the MAC and 6 to 9 the IP; whatever is not set below stays zero. Octet
        // 50 gives 02005E000032 and 10.77.0.50.
        std::array<std::uint8_t, 64> reply{};
        const std::uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x00, 0x00, lastOctet_};
        const std::uint8_t ip[4] = {10, 77, 0, lastOctet_};
        std::copy(std::begin(mac), std::end(mac), reply.begin());
        std::copy(std::begin(ip), std::end(ip), reply.begin() + 6);
        reply[18] = 0x77;
        reply[19] = 0x88;
        sockaddr_in to = Address(INADDR_BROADCAST);
        return ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&to),
                        sizeof to) == static_cast<ssize_t>(reply.size());
    }

private:
    static sockaddr_in Address(std::uint32_t hostOrder) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kDiscoveryPort);
        a.sin_addr.s_addr = htonl(hostOrder);
        return a;
    }
    int fd_ = -1;
    std::uint8_t lastOctet_;
};

// One real search among `devices` answering devices; what it found, as one line.
std::string SearchAmong(const std::vector<std::uint8_t>& devices) {
    VirtualEventLoop loop;
    SystemNetwork network{loop};
    AppState state;
    RecordingWindow page{loop, test::IpListAndReceivedLog()};
    RecordingWindow mainWindow{loop};
    std::string notice;
    CDeviceSearch search{state,
                         network,
                         page,
                         {kIpListId, kReceivedLogId},
                         mainWindow.Handle(),
                         {[] {}, [&](const std::string& text) { notice = text; }}};
    page.onMessage = [&](const test::Received& r) {
        if (r.msg == WM_DISCOVERY_READ) search.OnDiscoveryRead(r.lParam);
    };
    std::vector<std::unique_ptr<AnsweringDevice>> answering;
    for (std::uint8_t octet : devices)
        answering.push_back(std::make_unique<AnsweringDevice>(octet));

    search.Search();
    for (auto& device : answering)
        if (!device->AnswerRequest()) return "a device heard no request";
    loop.WaitForIo([&] { return page.ListCount(kIpListId) == static_cast<int>(devices.size()); },
                   2000);

    std::string found = notice;
    for (const std::string& ip : page.Item(kIpListId).items) found += ip + " ";
    for (int i = 0; i < state.deviceTable.count; ++i) found += state.deviceTable.macs[i] + " ";
    found += "| " + state.deviceIp + " " + state.deviceMac + " | " +
             std::to_string(mainWindow.Count(WM_NETCONFIG_NOTIFY));
    return found;
}

TEST(DiscoveryOnALan, DevicesAreListedInArrivalOrder) {
    struct Case {
        std::vector<std::uint8_t> devices;
        std::string found;
    };
    // With 50 and 51 both are listed and two notifications are counted, but the chosen device
    // stays the first to answer.
    const Case cases[] = {
        {{50}, "10.77.0.50 02005E000032 | 10.77.0.50 02005E000032 | 1"},
        {{50, 51}, "10.77.0.50 10.77.0.51 02005E000032 02005E000033 | 10.77.0.50 02005E000032 | 2"},
    };
    for (const Case& c : cases) {
        auto result = test::RunInPrivateLan([&] { return SearchAmong(c.devices); });
        // Skips only when the LAN or its process failed; a device that heard nothing is ordinary
        // output and fails the comparison below.
        if (!result.ran) GTEST_SKIP() << result.output;
        EXPECT_EQ(result.output, c.found);
    }
}

}  // namespace
}  // namespace mc
