// matrix-server over a long life, against matrix-sim: 1,000,000 routes through the API on
// one kept connection, and a day of periodic read-backs (8,640, one every 10 s, here run
// every 50 ms); the server's resident memory at the end within 10 % of what it was after
// the start of each. The route's time over the same run is a figure of the benchmark
// (bench/server_bench.cpp), not of this test. Not part of the ordinary run: ctest -L soak in
// a build configured with -DMC_SOAK=ON.

#include <thread>

#include "server_fixture.h"

namespace mc::test {
namespace {

constexpr int kWarmUpRoutes = 10'000;
constexpr int kRoutes = 1'000'000;
constexpr std::size_t kWarmUpReadBacks = 200;
constexpr std::size_t kDayOfReadBacks = 24 * 3600 / 10;
const char* const kRoutingQuery = "tx frame: A5 5B 02 01 04";  // the read-back's last reply

TEST_F(TwoSwitchers, MemoryStaysFlatOverAMillionRoutes) {
    ASSERT_TRUE(Idle(server.StateWhen("hall", Idle)));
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

TEST_F(TwoSwitchers, MemoryStaysFlatOverADayOfReadBacks) {
    server.Stop();
    ASSERT_TRUE(StartServer(0.05)) << server.Output();
    const std::string log = dir.Path() + "/hall.log";
    auto readBacks = [&] { return CountOf(FileText(log), kRoutingQuery); };
    auto waitFor = [&](std::size_t count) {
        for (int i = 0; i < 3600 && readBacks() < count; ++i)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        return readBacks() >= count;
    };
    ASSERT_TRUE(waitFor(kWarmUpReadBacks));
    const long fresh = ResidentKiB(server.Pid());
    ASSERT_TRUE(waitFor(kWarmUpReadBacks + kDayOfReadBacks));
    EXPECT_LE(ResidentKiB(server.Pid()), fresh * 11 / 10) << "KiB, fresh " << fresh;
}

}  // namespace
}  // namespace mc::test
