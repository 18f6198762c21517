#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/sim_process.h"

namespace mc::test {
namespace {

const CommandFrame kDeviceType = BuildFrame({0x01, 0x01});
const CommandFrame kSize = BuildFrame({0x01, 0x02});
// Switches input 2 to output 3: p1 carries the input and p3 the output.
const CommandFrame kSwitch = BuildFrame({0x02, 0x03}, {.p1 = 2, .p3 = 3});
const CommandFrame kStandbyReport = BuildFrame({0x88, 0x88});

// The device type query, for example, is A5 5B 01 01, eight zeros and FE; these add up to 0x200,
// whose low byte is 0.
bool SumsToZero(const CommandFrame& f) { return ChecksumValid(f); }

// A failed ASSERT inside a check returns from that check alone, so the rows after it still run.
struct FaultCase {
    const char* name;
    std::vector<std::string> options;
    // Talks to the faulty device over a TCP connection and checks what it sees.
    std::function<void(const Peer&)> check;
};

const FaultCase kFaults[] = {
    {"reply latency", {"--reply-latency-ms", "300"},
     [](const Peer& tcp) {
         // Taken before the write, so the measured time covers the whole delay and cannot come out
         // too short.
         const auto sent = std::chrono::steady_clock::now();
         tcp.Write(kDeviceType);
         ASSERT_TRUE(tcp.ReadFrame(2000));
         EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
     }},
    {"silent for a command", {"--silent-for", "02:03"},
     [](const Peer& tcp) {
         tcp.Write(kSwitch);
         tcp.Write(kSize);
         // The first answer is the size query's: the switch got none, and did nothing.
         EXPECT_EQ(tcp.ReadFrame(), BuildFrame({0x01, 0x02}, {.p1 = 4, .p3 = 4}));
         // Output 3 still shows input 3; had the silent switch been carried out, p3 would be 2.
         tcp.Write(BuildFrame({0x02, 0x01}, {.p1 = 3}));
         EXPECT_EQ(tcp.ReadFrame(), BuildFrame({0x02, 0x01}, {.p1 = 3, .p3 = 3}));
     }},
    {"silent after frames", {"--silent-after-frames", "2"},
     [](const Peer& tcp) {
         // Three queries could bring 39 bytes; the read gives up after 500 ms with the 26 bytes of
         // two replies.
         for (int i = 0; i < 3; ++i) tcp.Write(kDeviceType);
         EXPECT_EQ(tcp.Read(3 * kFrameSize, 500).size(), 2 * kFrameSize);
     }},
    {"wrong checksum for a command", {"--wrong-checksum-for", "01:01"},
     [](const Peer& tcp) {
         tcp.Write(kDeviceType);
         std::optional<CommandFrame> reply = tcp.ReadFrame();
         ASSERT_TRUE(reply);
         EXPECT_FALSE(SumsToZero(*reply));
         // A second, different command shows that the damage is limited to the one named in the
         // option.
         tcp.Write(kSize);
         reply = tcp.ReadFrame();
         ASSERT_TRUE(reply);
         EXPECT_TRUE(SumsToZero(*reply));
     }},
    {"doubled replies to a command", {"--dup", "01:02"},
     [](const Peer& tcp) {
         tcp.Write(kSize);
         tcp.Write(kDeviceType);
         const CommandFrame size = BuildFrame({0x01, 0x02}, {.p1 = 4, .p3 = 4});
         EXPECT_EQ(tcp.ReadFrame(), size);
         EXPECT_EQ(tcp.ReadFrame(), size);
         EXPECT_EQ(tcp.ReadFrame(), BuildFrame({0x01, 0x01}, {.p1 = 1}));
     }},
    // The first size query waits for its repeat; the type query between them is answered.
    {"a late reply to a command", {"--late", "01:02"},
     [](const Peer& tcp) {
         tcp.Write(kSize);
         tcp.Write(kDeviceType);
         EXPECT_EQ(tcp.ReadFrame(), BuildFrame({0x01, 0x01}, {.p1 = 1}));
         tcp.Write(kSize);
         const CommandFrame size = BuildFrame({0x01, 0x02}, {.p1 = 4, .p3 = 4});
         EXPECT_EQ(tcp.ReadFrame(), size);
         EXPECT_EQ(tcp.ReadFrame(), size);
     }},
    {"standby report for a command", {"--standby-for", "01:01"},
     [](const Peer& tcp) {
         tcp.Write(kDeviceType);
         EXPECT_EQ(tcp.ReadFrame(), kStandbyReport);
         tcp.Write(kSize);
         EXPECT_EQ(tcp.ReadFrame(), BuildFrame({0x01, 0x02}, {.p1 = 4, .p3 = 4}));
     }},
    {"device in standby", {"--standby"},
     [](const Peer& tcp) {
         // Here no command is named, so even the size query gets the standby report.
         tcp.Write(kSize);
         EXPECT_EQ(tcp.ReadFrame(), kStandbyReport);
     }},
    {"refusal of an upgrade part", {"--refuse-upgrade-part", "1"},
     [](const Peer& tcp) {
         // Part 1 is refused with 0x44, while the same request for part 2 below is accepted with
         // 0xAA.
         tcp.Write(BuildFrame({0x20, 0x01}, {.p1 = 0x01, .p6 = 0x40}));
         std::optional<CommandFrame> reply = tcp.ReadFrame();
         ASSERT_TRUE(reply);
         EXPECT_EQ(BodyOf(*reply).p1, 0x44);
         tcp.Write(BuildFrame({0x20, 0x02}, {.p1 = 0x01, .p6 = 0x40}));
         reply = tcp.ReadFrame();
         ASSERT_TRUE(reply);
         EXPECT_EQ(BodyOf(*reply).p1, 0xAA);
     }},
    {"drop the TCP connection after frames", {"--drop-tcp-after-frames", "2"},
     [](const Peer& tcp) {
         for (int i = 0; i < 3; ++i) tcp.Write(kDeviceType);
         EXPECT_EQ(tcp.Read(3 * kFrameSize).size(), 2 * kFrameSize);
         // Two replies alone would also fit a device gone silent; the closed connection is what
         // sets this fault apart.
         EXPECT_TRUE(tcp.ClosedWithin(1000));
     }},
};

TEST(MatrixSimFaults, EachFaultOptionShowsItsEffect) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        // A new directory and process per row keep counters and routing of one fault out of the
        // next.
        TempDir portMap;
        SimProcess sim;
        std::vector<std::string> args{"--tcp", "127.0.0.1:0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(sim.Start(args, portMap.Path())) << sim.Output();
        Peer tcp = Peer::Tcp(sim.TcpPort());
        ASSERT_TRUE(tcp.Open());
        c.check(tcp);
    }
}

TEST(MatrixSimFaults, TheDropCountStartsAgainWithEachConnection) {
    TempDir portMap;
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--tcp", "127.0.0.1:0", "--drop-tcp-after-frames", "1"}, portMap.Path()));
    // If the count carried over, the second connection would start at its limit of 1 and get no
    // reply.
    for (int connection = 0; connection < 2; ++connection) {
        Peer tcp = Peer::Tcp(sim.TcpPort());
        tcp.Write(kDeviceType);
        EXPECT_TRUE(tcp.ReadFrame()) << connection;
        EXPECT_TRUE(tcp.ClosedWithin(1000)) << connection;
    }
}

}  // namespace
}  // namespace mc::test
