// Search and network configuration against matrix-sim, only inside a network namespace
// with a LAN of its own: the requests are broadcasts.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "../net/private_lan.h"
#include "netconfig_request.h"
#include "support/sim_process.h"
#include "support/hex_text.h"

namespace mc::test {
namespace {

const std::array<std::uint8_t, 6> kSimMac{0x02, 0x00, 0x5E, 0x10, 0x20, 0x30};
const std::array<std::uint8_t, 6> kNewMac{0x02, 0x00, 0x5E, 0xAA, 0xBB, 0xCC};
const std::array<std::uint8_t, 4> kNewIp{10, 77, 0, 50};

// The program's side of one UDP port: bound to all addresses with address reuse, as the
// program binds it, broadcasting its requests.
class UdpEnd {
public:
    explicit UdpEnd(std::uint16_t port) : port_(port), fd_(test::OpenSharedUdp(port)) {}
    ~UdpEnd() { ::close(fd_); }

    // Broadcasts `request` and returns the first datagram that is not the request coming
    // back (at most a second of waiting).
    std::vector<std::uint8_t> Ask(const std::vector<std::uint8_t>& request) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        ::sendto(fd_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 1000) != 1) return {};
            std::uint8_t buffer[1500];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            std::vector<std::uint8_t> datagram(buffer, buffer + std::max<ssize_t>(n, 0));
            if (datagram != request) return datagram;
        }
    }

private:
    std::uint16_t port_;
    int fd_ = -1;
};

// One answer line back as bytes; nothing for a line that is not hex, such as a failure.
std::vector<std::uint8_t> FromHex(const std::string& line) {
    return ParseHexText(line).value_or(std::vector<std::uint8_t>{});
}

// Inside the namespace: search, configure, search again; the three answers in hex, a line each.
std::string SearchConfigureSearch() {
    TempDir portMap;
    SimProcess sim;
    if (!sim.Start({"--tcp", "127.0.0.1:0", "--udp-bind", "0.0.0.0", "--mac", "02:00:5E:10:20:30", "--ip",
                    "10.77.0.9"},
                   portMap.Path()))
        return "!matrix-sim did not start: " + sim.Output();
    UdpEnd search(30600), config(30601);
    std::string answers = HexText(search.Ask({'a'})) + "\n";
    answers += HexText(config.Ask(NetConfigRequest(kSimMac, &kNewIp, kNewMac))) + "\n";
    answers += HexText(search.Ask({'a'})) + "\n";
    return answers;
}

TEST(MatrixSimUdp, SearchAndNetworkConfigurationInAPrivateLan) {
    PrivateLanResult result = RunInPrivateLan(SearchConfigureSearch);
    if (!result.ran) GTEST_SKIP() << result.output;

    std::istringstream lines(result.output);
    std::string first, configured, again;
    std::getline(lines, first);
    std::getline(lines, configured);
    std::getline(lines, again);

    std::vector<std::uint8_t> reply = FromHex(first);
    ASSERT_GE(reply.size(), 49u) << result.output;
    EXPECT_EQ(std::vector(reply.begin(), reply.begin() + 6), std::vector(kSimMac.begin(), kSimMac.end()));
    EXPECT_EQ(std::vector(reply.begin() + 6, reply.begin() + 10), (std::vector<std::uint8_t>{10, 77, 0, 9}));
    EXPECT_EQ(reply[18], 0x77);
    EXPECT_EQ(reply[19], 0x88);

    std::vector<std::uint8_t> answer = FromHex(configured);
    ASSERT_EQ(answer.size(), 76u) << result.output;
    EXPECT_EQ(answer[74], 0x00);

    reply = FromHex(again);
    ASSERT_GE(reply.size(), 49u) << result.output;
    EXPECT_EQ(std::vector(reply.begin(), reply.begin() + 6), std::vector(kNewMac.begin(), kNewMac.end()));
    EXPECT_EQ(std::vector(reply.begin() + 6, reply.begin() + 10), std::vector(kNewIp.begin(), kNewIp.end()));
}

}  // namespace
}  // namespace mc::test
