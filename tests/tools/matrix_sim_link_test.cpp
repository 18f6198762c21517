#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/file_text.h"
#include "support/sim_process.h"

namespace mc::test {
namespace {

namespace fs = std::filesystem;

// A running simulator with a private port map, TCP on a free port and COM1.
class MatrixSimLinks : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so tests can run side by side; sim.TcpPort() tells
    // which one it was.
    void StartSim(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--tcp", "127.0.0.1:0", "--com", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(args, portMap.Path())) << sim.Output();
    }
    // The entry is a symbolic link to the simulator's serial device, so a test opens the port
    // through it.
    fs::path ComEntry() const { return fs::path(portMap.Path()) / "COM1"; }

    // Members are destroyed in reverse order, so the process goes before the directory that holds
    // its COM link.
    TempDir portMap;
    SimProcess sim;
};

struct CommandCase {
    const char* name;
    CommandFrame command;
};

// The list runs twice against the same simulator, first on TCP and then on serial, so its commands
// must be repeatable and must leave the matrix size at 4x4, which the closing query expects.
const CommandCase kCommands[] = {
    {"device type", BuildFrame({0x01, 0x01})},
    {"matrix size", BuildFrame({0x01, 0x02})},
    {"version", BuildFrame({0x01, 0x03})},
    {"input 1 connection", BuildFrame({0x01, 0x04}, {.p1 = 1})},
    {"output 4 connection", BuildFrame({0x01, 0x05}, {.p1 = 4})},
    {"IR state", BuildFrame({0x01, 0x0A})},
    {"key-beep state", BuildFrame({0x01, 0x0B})},
    {"switch input 2 to output C", BuildFrame({0x02, 0x03}, {.p1 = 2, .p3 = 3})},
    {"routing of output C", BuildFrame({0x02, 0x01}, {.p1 = 3})},
    {"EDID step 1", BuildFrame({0x03, 0x08}, {.p1 = 0xF0})},
    {"EDID step 2", BuildFrame({0x03, 0x01}, {.p1 = 0x04, .p2 = 0xF0})},
    {"set key beep", BuildFrame({0x06, 0x01}, {.p1 = 0x0F})},
    {"set IR", BuildFrame({0x05, 0x01}, {.p1 = 0xF0})},
    {"a command the device does not know", BuildFrame({0x7E, 0x7F})},
};

// Works in step, one write and then one read, so a missing or extra reply shows up at the command
// that caused it or at the closing query.
void ExpectOneReplyEach(const Peer& peer) {
    for (const CommandCase& c : kCommands) {
        peer.Write(c.command);
        std::optional<CommandFrame> reply = peer.ReadFrame();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_TRUE(HasFrameStart(*reply)) << c.name;
        // A reply repeats the group and command of its request, even for the unknown 7E 7F. Its
        // parameters are not compared here.
        EXPECT_EQ((*reply)[kFrameGroup], c.command[kFrameGroup]) << c.name;
        EXPECT_EQ((*reply)[kFrameCommand], c.command[kFrameCommand]) << c.name;
        EXPECT_TRUE(ChecksumValid(*reply)) << c.name;
    }
    // Nothing beyond one reply per frame: the next bytes are the answer to this query.
    peer.Write(BuildFrame({0x01, 0x02}));
    std::optional<CommandFrame> last = peer.ReadFrame();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, BuildFrame({0x01, 0x02}, {.p1 = 4, .p3 = 4}));
}

TEST_F(MatrixSimLinks, EveryFrameGetsOneValidReplyOnTcpAndSerial) {
    StartSim({"--line-rate", "0"});
    {
        SCOPED_TRACE("tcp");
        ExpectOneReplyEach(Peer::Tcp(sim.TcpPort()));
    }
    {
        SCOPED_TRACE("serial");
        ExpectOneReplyEach(Peer::Serial(ComEntry()));
    }
}

TEST_F(MatrixSimLinks, FramesSplitAcrossWritesAndNoiseBeforeThemAreAnswered) {
    StartSim({"--line-rate", "0"});
    Peer tcp = Peer::Tcp(sim.TcpPort());
    CommandFrame query = BuildFrame({0x01, 0x03});
    // Two noise bytes come first, then 3 of the 13 frame bytes; the other 10 follow in a second
    // write. The simulator must skip to the frame start and keep the partial frame until the rest
    // arrives.
    tcp.Write(std::vector<std::uint8_t>{0x00, 0x17, query[0], query[1], query[2]});
    tcp.Write(std::vector<std::uint8_t>(query.begin() + 3, query.end()));
    EXPECT_EQ(tcp.ReadFrame(), BuildFrame({0x01, 0x03}, {.p1 = 1, .p3 = 2}));
}

TEST_F(MatrixSimLinks, RoutingPersistsAcrossConnectionsAndLinks) {
    StartSim({"--line-rate", "0"});
    {
        Peer first = Peer::Tcp(sim.TcpPort());
        first.Write(BuildFrame({0x02, 0x03}, {.p1 = 2, .p3 = 3}));
        ASSERT_TRUE(first.ReadFrame());
    }
    Peer second = Peer::Tcp(sim.TcpPort());
    second.Write(BuildFrame({0x02, 0x01}, {.p1 = 3}));
    // Input 2 comes from the switch on the closed connection; an output 3 that was never switched
    // would report input 3.
    EXPECT_EQ(second.ReadFrame(), BuildFrame({0x02, 0x01}, {.p1 = 3, .p3 = 2}));

    Peer serial = Peer::Serial(ComEntry());
    serial.Write(BuildFrame({0x02, 0x01}, {.p1 = 3}));
    EXPECT_EQ(serial.ReadFrame(), BuildFrame({0x02, 0x01}, {.p1 = 3, .p3 = 2}));
}

TEST_F(MatrixSimLinks, ASecondTcpConnectionReplacesTheFirst) {
    StartSim();
    Peer first = Peer::Tcp(sim.TcpPort());
    first.Write(BuildFrame({0x01, 0x01}));
    // A connect can succeed before the simulator accepts it. The reply proves that the first
    // connection is really being served before the second one arrives.
    ASSERT_TRUE(first.ReadFrame());

    Peer second = Peer::Tcp(sim.TcpPort());
    EXPECT_TRUE(first.ClosedWithin(1000));
    second.Write(BuildFrame({0x01, 0x01}));
    EXPECT_TRUE(second.ReadFrame());
}

TEST_F(MatrixSimLinks, IdentityAndStateOptionsShowInTheReplies) {
    StartSim({"--size", "4x2", "--type", "3", "--device-version", "2.7", "--id", "ABCDEFGH", "--input-states", "0100",
              "--output-states", "10", "--routing", "41", "--edid-codes", "0,17", "--key-beep", "off"});
    Peer tcp = Peer::Tcp(sim.TcpPort());
    const struct {
        CommandFrame query;
        CommandFrame reply;
    } kRows[] = {
        {BuildFrame({0x01, 0x01}), BuildFrame({0x01, 0x01}, {.p1 = 3})},
        {BuildFrame({0x01, 0x02}), BuildFrame({0x01, 0x02}, {.p1 = 4, .p3 = 2})},
        {BuildFrame({0x01, 0x03}), BuildFrame({0x01, 0x03}, {.p1 = 2, .p3 = 7})},
        {BuildFrame({0x01, 0x06}), BuildFrame({0x01, 0x06}, {.p1 = 'A', .p2 = 'B', .p3 = 'C', .p4 = 'D', .p5 = 'E', .p6 = 'F', .p7 = 'G', .p8 = 'H'})},
        {BuildFrame({0x01, 0x04}, {.p1 = 1}), BuildFrame({0x01, 0x04}, {.p1 = 1, .p3 = 0xFF})},
        {BuildFrame({0x01, 0x04}, {.p1 = 2}), BuildFrame({0x01, 0x04}, {.p1 = 2, .p3 = 0x01})},
        {BuildFrame({0x01, 0x05}, {.p1 = 2}), BuildFrame({0x01, 0x05}, {.p1 = 2, .p3 = 0xFF})},
        {BuildFrame({0x02, 0x01}, {.p1 = 1}), BuildFrame({0x02, 0x01}, {.p1 = 1, .p3 = 4})},
        {BuildFrame({0x02, 0x01}, {.p1 = 2}), BuildFrame({0x02, 0x01}, {.p1 = 2, .p3 = 1})},
        {BuildFrame({0x01, 0x0C}, {.p1 = 2}), BuildFrame({0x01, 0x0C}, {.p1 = 2, .p3 = 17})},
        {BuildFrame({0x01, 0x0B}), BuildFrame({0x01, 0x0B}, {.p3 = 0xFF})},
    };
    for (const auto& row : kRows) {
        tcp.Write(row.query);
        EXPECT_EQ(tcp.ReadFrame(), row.reply) << int(row.query[kFrameGroup]) << ":" << int(row.query[kFrameCommand]);
    }
}

using Seconds = std::chrono::duration<double>;

// Paced within 10 % of the line rate: never faster, and not slower but for the time a loaded
// machine may take to wake the reading test up, which is no fault of the pacing.
void ExpectLineRate(Seconds elapsed, double expected) {
    // For an expected 0.27 s this accepts about 0.24 s to 0.40 s. The allowance widens the upper
    // bound alone, as a late wake-up can make a transfer look slower.
    constexpr double kWakeUpAllowance = 0.1;
    EXPECT_GE(elapsed.count(), expected * 0.9);
    EXPECT_LE(elapsed.count(), expected * 1.1 + kWakeUpAllowance);
}

// Puts the frames into one buffer, so that a single write sends them with no pause in between. The
// input number runs 1, 2, 3, 4 and starts again, which keeps it valid on a 4x4 matrix.
std::vector<std::uint8_t> InputQueries(int frames) {
    std::vector<std::uint8_t> commands;
    for (int i = 0; i < frames; ++i) {
        CommandFrame f = BuildFrame({0x01, 0x04}, {.p1 = static_cast<std::uint8_t>(1 + i % 4)});
        commands.insert(commands.end(), f.begin(), f.end());
    }
    return commands;
}

TEST_F(MatrixSimLinks, SerialRepliesKeepToTheDefaultLineRate) {
    // A byte takes ten bit times on the line: a start bit, eight data bits and a stop bit.
    constexpr double kByteSeconds = 10.0 / 19200;
    constexpr int kFrames = 40;
    StartSim();
    Peer serial = Peer::Serial(ComEntry());
    serial.Write(InputQueries(kFrames));

    // From the first reply byte to the last: one byte time per byte after the first.
    ASSERT_EQ(serial.Read(1).size(), 1u);
    const auto first = std::chrono::steady_clock::now();
    // 40 replies of 13 bytes less the one already read make 519 bytes, or about 0.27 s at 19200
    // baud.
    const std::size_t rest = kFrames * kFrameSize - 1;
    ASSERT_EQ(serial.Read(rest, 3000).size(), rest);
    const double expected = rest * kByteSeconds;
    ExpectLineRate(std::chrono::steady_clock::now() - first, expected);
}

TEST_F(MatrixSimLinks, BothSerialDirectionsArePaced) {
    // At 1200 baud a byte takes about 8.3 ms, so three frames are enough to measure.
    constexpr double kByteSeconds = 10.0 / 1200;
    constexpr int kFrames = 3;
    StartSim({"--line-rate", "1200"});
    Peer serial = Peer::Serial(ComEntry());
    const auto sent = std::chrono::steady_clock::now();
    serial.Write(InputQueries(kFrames));

    // The first command must cross the line before its reply's first byte can.
    ASSERT_EQ(serial.Read(1).size(), 1u);
    const auto first = std::chrono::steady_clock::now();
    // 13 command bytes and one reply byte take about 0.117 s. If replies alone were paced, the
    // first byte would come after some 8 ms and miss the lower bound.
    const double toFirst = (kFrameSize + 1) * kByteSeconds;
    ExpectLineRate(first - sent, toFirst);

    // The replies leave back to back at the line rate, not as each command is through.
    const std::size_t rest = kFrames * kFrameSize - 1;
    ASSERT_EQ(serial.Read(rest, 2000).size(), rest);
    const double replies = rest * kByteSeconds;
    ExpectLineRate(std::chrono::steady_clock::now() - first, replies);
}

TEST_F(MatrixSimLinks, SigtermEndsCleanlyAndRemovesTheComLink) {
    StartSim();
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(ComEntry())));
    EXPECT_EQ(sim.Terminate(), 0);
    // symlink_status looks at the link itself. A plain exists() follows it, and would also say no
    // for a link left behind that points to a vanished device.
    EXPECT_FALSE(fs::exists(fs::symlink_status(ComEntry())));
}

TEST_F(MatrixSimLinks, ALeftOverComLinkIsReplaced) {
    // The target does not exist, which marks the link as a leftover; a link to an existing device
    // is refused as in use instead.
    fs::create_symlink("/dev/no-such-device", ComEntry());
    StartSim();
    EXPECT_EQ(fs::read_symlink(ComEntry()), sim.ComDevice());
}

TEST_F(MatrixSimLinks, LogShowsFramesAndRawTransfersBothWays) {
    TempDir dir;
    const fs::path log = fs::path(dir.Path()) / "sim.log";
    StartSim({"--log", log.string()});
    Peer tcp = Peer::Tcp(sim.TcpPort());
    tcp.Write(BuildFrame({0x01, 0x01}));
    ASSERT_TRUE(tcp.ReadFrame());
    tcp.Write(BuildFrame({0x03, 0x07}, {.p1 = 0x56, .p4 = 1}));
    // After the 03 07 command the next 290 bytes are raw data and not frames, so they must appear
    // in the log as a raw transfer.
    tcp.Write(std::vector<std::uint8_t>(290, 0x11));
    ASSERT_TRUE(tcp.ReadFrame());
    // The process has ended before the log is read, so nothing is still being written to it.
    sim.Terminate();

    const std::string text = FileText(log);
    EXPECT_NE(text.find("tcp    rx frame: A5 5B 01 01 00 00 00 00 00 00 00 00 FE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tcp    tx frame: A5 5B 01 01 01 00 00 00 00 00 00 00 FD\n"), std::string::npos) << text;
    EXPECT_NE(text.find("rx raw: 11 11"), std::string::npos) << text;
}

// The routing on start and after every switch, on the terminal and in the log, so that a
// person can follow what a program switches.
TEST_F(MatrixSimLinks, ShowsTheRoutingAndEverySwitch) {
    TempDir dir;
    const fs::path log = fs::path(dir.Path()) / "sim.log";
    StartSim({"--routing", "2143", "--log", log.string()});
    // Letters are outputs and digits their inputs: 2143 gives output A input 2, B input 1, C input
    // 4 and D input 3.
    EXPECT_NE(sim.Output().find("matrix-sim: routing A2 B1 C4 D3\n"), std::string::npos) << sim.Output();
    Peer tcp = Peer::Tcp(sim.TcpPort());
    tcp.Write(BuildFrame({0x02, 0x03}, {.p1 = 3, .p3 = 2}));
    ASSERT_TRUE(tcp.ReadFrame());
    // There is no input 9 on this matrix. The command is still answered, but the log must show a
    // refusal.
    tcp.Write(BuildFrame({0x02, 0x03}, {.p1 = 9, .p3 = 2}));
    ASSERT_TRUE(tcp.ReadFrame());
    sim.Terminate();

    const std::string text = FileText(log);
    EXPECT_NE(text.find("tcp    switch input 3 to output B: routing A2 B3 C4 D3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tcp    switch refused: input 9, output 2\n"), std::string::npos) << text;
}

TEST_F(MatrixSimLinks, SavesTheEdidDownloadPacketAndFirmwareBlocksReceived) {
    TempDir dir;
    const fs::path edid = fs::path(dir.Path()) / "edid", firmware = fs::path(dir.Path()) / "fw";
    StartSim({"--save-edid", edid.string(), "--save-firmware", firmware.string()});
    Peer tcp = Peer::Tcp(sim.TcpPort());

    std::vector<std::uint8_t> packet(290, 0);
    // The 256 data bytes sit after one leading byte and take each value once, so a shifted or
    // shortened copy would differ. The 33 bytes behind them must not reach the file.
    for (int i = 0; i < 256; ++i) packet[1 + i] = static_cast<std::uint8_t>(i);
    tcp.Write(BuildFrame({0x03, 0x07}, {.p1 = 0x56, .p4 = 1}));
    tcp.Write(packet);
    ASSERT_TRUE(tcp.ReadFrame());

    std::vector<std::uint8_t> block(257, 0xC3);
    // A different first byte shows that the saved file leaves it out: two blocks of 257 bytes must
    // give 512 bytes of 0xC3.
    block[0] = 0x3D;
    for (int n = 0; n < 2; ++n) {
        tcp.Write(BuildFrame({0x20, 0x02}, {.p1 = 0xAA, .p4 = 1, .p5 = 1, .p6 = 0x40, .p7 = static_cast<std::uint8_t>(n)}));
        tcp.Write(block);
        // Waiting for the reply keeps the next command from running into this block's data.
        ASSERT_TRUE(tcp.ReadFrame());
    }

    // The simulator is still running here, so both files must be complete by the time it has sent
    // its replies.
    EXPECT_EQ(FileText(edid / "edid-1.bin"), std::string(packet.begin() + 1, packet.begin() + 257));
    EXPECT_EQ(FileText(firmware / "firmware-part2.bin"), std::string(512, '\xC3'));
}

}  // namespace
}  // namespace mc::test
