// What only a descriptor limit can show: the system refusing a socket.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "tcp_link_fixture.h"

namespace mc {
namespace tcp_link {
namespace {

// An IPv6 address needs a socket of its own; when the system refuses one, the connect
// fails with the system's reason, not a made-up one.
TEST_F(TcpLinkTest, AnIpv6ConnectWithoutASocketFailsWithTheSystemsReason) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own memory checks need descriptors the test takes away";
#endif
    std::unique_ptr<TcpSocket> socket = network.CreateTcp();
    ASSERT_TRUE(socket->AsyncSelect(page, WM_SOCKET_GENERAL, kSocketConnect));
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit full = limits;
    full.rlim_cur = static_cast<rlim_t>(lowestFree);  // no descriptor left to open
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &full), 0);
    socket->Connect("::1", kDevicePort);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);

    ASSERT_TRUE(Wait([this] { return ConnectEvent().has_value(); }));
    EXPECT_EQ(HighWord(ConnectEvent()->lParam), EMFILE);
}

}  // namespace
}  // namespace tcp_link
}  // namespace mc
