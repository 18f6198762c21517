// matrix-server over a long life, against matrix-sim: 1,000,000 routes through the API on
// one kept connection, and a day of periodic read-backs (8,640, one every 10 s, here run
// every 50 ms); the server's resident memory at the end within 10 % of what it was after
// the start of each. The route's time over the same run is a figure of the benchmark
// (bench/server_bench.cpp), not of this test. Not part of the ordinary run: ctest -L soak in
// a build configured with -DMC_SOAK=ON.

#include <gtest/gtest.h>

#include <QByteArray>
#include <thread>

#include "../net/loopback_peer.h"
#include "../serial/pty_peer.h"
#include "support/file_text.h"
#include "support/server_process.h"
#include "support/sim_process.h"

namespace mc::test {
namespace {

constexpr int kWarmUpRoutes = 10'000;
constexpr int kRoutes = 1'000'000;
constexpr std::size_t kWarmUpReadBacks = 200;
constexpr std::size_t kDayOfReadBacks = 24 * 3600 / 10;
const char* const kRoutingReply = "tx frame: A5 5B 02 01 04";  // the read-back's last reply

// matrix-sim with what it prints in a file (it prints every switch, more than a pipe holds
// while nobody reads it), its frames in a log; the server on it.
class LongLife : public ::testing::Test {
protected:
    bool Start(double readbackSeconds) {
        const std::string ip = OwnLoopbackAddress();
        return sim.StartToFile({"--tcp", ip + ":8000", "--udp-bind", ip, "--log", Log()}, portMap.Folder(),
                               dir.Path() + "/sim.out") &&
               server.Start(dir.Path(),
                            R"({"switchers": [{"name": "hall", "tcp": ")" + ip +
                                R"(:8000"}], "readback_seconds": )" +
                                QByteArray::number(readbackSeconds).toStdString() + "}",
                            portMap.Folder()) &&
               Idle(server.StateWhen("hall", Idle));
    }
    std::string Log() const { return dir.Path() + "/sim.log"; }

    TempDir dir;
    ScopedPortMap portMap;
    SimProcess sim;
    ServerProcess server;
};

TEST_F(LongLife, MemoryStaysFlatOverAMillionRoutes) {
    ASSERT_TRUE(Start(0)) << server.Output() << sim.Output();
    KeptConnection client(server.Host(), server.Port());
    auto route = [&](int i) {
        const std::string body = R"({"output": ")" + std::string(1, static_cast<char>('A' + i % 4)) +
                                 R"(", "input": )" + std::to_string(i / 4 % 4 + 1) + "}";
        return client.Request("POST", "/api/v1/switchers/hall/route", body);
    };
    for (int i = 0; i < kWarmUpRoutes; ++i) ASSERT_EQ(route(i), 200) << i;
    const long fresh = ResidentKiB(server.Pid());
    for (int i = kWarmUpRoutes; i < kRoutes; ++i) ASSERT_EQ(route(i), 200) << i;
    EXPECT_LE(ResidentKiB(server.Pid()), fresh * 11 / 10) << "KiB, fresh " << fresh;
}

TEST_F(LongLife, MemoryStaysFlatOverADayOfReadBacks) {
    ASSERT_TRUE(Start(0.05)) << server.Output() << sim.Output();
    auto waitFor = [&](std::size_t count) {
        for (int i = 0; i < 3600 && CountOf(FileText(Log()), kRoutingReply) < count; ++i)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        return CountOf(FileText(Log()), kRoutingReply) >= count;
    };
    ASSERT_TRUE(waitFor(kWarmUpReadBacks));
    const long fresh = ResidentKiB(server.Pid());
    ASSERT_TRUE(waitFor(kWarmUpReadBacks + kDayOfReadBacks));
    EXPECT_LE(ResidentKiB(server.Pid()), fresh * 11 / 10) << "KiB, fresh " << fresh;
}

}  // namespace
}  // namespace mc::test
