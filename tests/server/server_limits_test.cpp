// The connections the server holds at a venue: many that never send a request or send one a
// byte at a time, beside a client that routes; the header and idle time-outs (configured
// short here, the connection caps at their defaults); the caps answered 503.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "server_fixture.h"

namespace mc::test {
namespace {

// A connection to the server from source address `from`; -1 when it could not be made.
int Connect(const ServerProcess& server, const std::string& from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(server.Port());
    ::inet_pton(AF_INET, server.Host().c_str(), &target.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed `fd` within `timeoutMs` (what it said before is read and dropped).
bool ClosedByServer(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    char buffer[512];
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        if (::poll(&entry, 1, 100) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return true;
    }
    return false;
}

// What the server answers on `fd` at once, before anything is sent.
std::string FirstWords(int fd) {
    std::string said;
    ReadUntil(fd, said, Clock::now() + std::chrono::seconds(10),
              [&] { return said.find("\r\n\r\n") != std::string::npos && said.find('}') != std::string::npos; });
    return said;
}

bool EnoughDescriptors(rlim_t wanted) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur >= wanted;
}

std::string Client(int group, int member) {
    return "127.99." + std::to_string(group) + "." + std::to_string(member);
}

TEST_F(TwoSwitchers, IdleAndSlowConnectionsNeitherStopTheServiceNorStay) {
    if (!EnoughDescriptors(1500)) GTEST_SKIP() << "fewer than 1,500 descriptors";
    server.Stop();
    ASSERT_TRUE(StartServer(0, R"("http": {"header_timeout_seconds": 2, "idle_timeout_seconds": 3})"))
        << server.Output();
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));

    // 1,100 that never send a byte, 55 from each of 20 addresses, and 100 that send their
    // request a byte every 100 ms, from two more (all under the caps' defaults).
    std::vector<int> silent;
    std::vector<int> slow;
    for (int i = 0; i < 1100; ++i) silent.push_back(Connect(server, Client(1 + i / 55, 1)));
    for (int i = 0; i < 100; ++i) slow.push_back(Connect(server, Client(30 + i / 50, 1)));
    ASSERT_EQ(std::count(silent.begin(), silent.end(), -1) + std::count(slow.begin(), slow.end(), -1), 0);
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        const std::string request = "GET /api/v1/switchers HTTP/1.1\r\nHost: x\r\nX-Long: " +
                                    std::string(200, 'x') + "\r\n\r\n";
        for (std::size_t at = 0; trickling && at < request.size(); ++at) {
            for (int fd : slow) ::send(fd, &request[at], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // A client that asks once and stays is closed by the idle time-out.
    const int kept = Connect(server, Client(40, 1));
    const std::string ask = "GET /api/v1/switchers/hall HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(kept, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
    EXPECT_EQ(FirstWords(kept).rfind("HTTP/1.1 200", 0), 0u);

    // Meanwhile every request of a client that routes is answered.
    for (int i = 0; i < 20; ++i) {
        const std::string body = R"({"output": "B", "input": )" + std::to_string(1 + i % 4) + "}";
        EXPECT_EQ(server.Post("/api/v1/switchers/hall/route", body).status, 200) << i;
    }

    // The time-outs close them all.
    for (int fd : silent) EXPECT_TRUE(ClosedByServer(fd, 20'000));
    for (int fd : slow) EXPECT_TRUE(ClosedByServer(fd, 20'000));
    EXPECT_TRUE(ClosedByServer(kept, 20'000));
    trickling = false;
    trickle.join();
    for (int fd : silent) ::close(fd);
    for (int fd : slow) ::close(fd);
    ::close(kept);
    EXPECT_EQ(server.Get("/api/v1/switchers").status, 200);
}

TEST_F(TwoSwitchers, PastTheCapsANewConnectionIsAnswered503) {
    server.Stop();
    ASSERT_TRUE(StartServer(0, R"("http": {"max_connections": 5, "max_connections_per_client": 3})"))
        << server.Output();
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) held.push_back(Connect(server, Client(50, 1)));
    const int fourth = Connect(server, Client(50, 1));
    EXPECT_NE(FirstWords(fourth).find(
                  "503 Service Unavailable\r\n"),
              std::string::npos);
    ::close(fourth);
    for (int i = 0; i < 2; ++i) held.push_back(Connect(server, Client(51, 1)));
    const int sixth = Connect(server, Client(52, 1));
    const std::string said = FirstWords(sixth);
    EXPECT_EQ(said.rfind("HTTP/1.1 503", 0), 0u) << said;
    EXPECT_NE(said.find("the server holds as many connections as it takes"), std::string::npos) << said;
    ::close(sixth);
    // One gone, one more is taken.
    ::close(held.back());
    held.pop_back();
    const HttpResult taken = [&] {
        HttpResult result;
        for (int i = 0; i < 50 && result.status != 200; ++i) {
            result = server.Get("/api/v1/switchers");
            if (result.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return result;
    }();
    EXPECT_EQ(taken.status, 200) << taken.body;
    for (int fd : held) ::close(fd);
}

}  // namespace
}  // namespace mc::test
