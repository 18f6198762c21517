// matrix-ctl as a program against matrix-sim as a separate process: over the pseudo-terminal
// linked as COM1 in a private port map and over TCP on a loopback address of the test's own.


#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../edid/edid_fixture.h"
#include "support/loopback_peer.h"
#include "../net/private_lan.h"
#include "support/child_process.h"
#include "support/ctl_process.h"
#include "support/file_text.h"
#include "support/sim_process.h"
#include "firmware/merged_image.h"

namespace mc::test {
namespace {

std::string Hex2(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class MatrixCtlTest : public ::testing::Test {
protected:
    // The simulator with its serial line on COM1 of this test's port map and TCP on port
    // 8000 of the test's own loopback address.
    void StartSim(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--com", "1", "--tcp", ip + ":8000", "--udp-bind", ip, "--log", simLog.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(sim.Start(args, dir.Path())) << sim.Output();
    }
    std::string SimLog() {
        sim.Terminate();
        return FileText(simLog);
    }
    // The log once the simulator has logged the end of the program's TCP link (a generous
    // bound as a guard): a frame the program sent last without waiting for its answer may
    // still be unread by the simulator when the program has ended.
    std::string SimLogOnceHungUp() {
        const auto ended = [](const std::string& log) {
            return Count(log, " connection ") > Count(log, " connection from ");
        };
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        while (!ended(FileText(simLog)) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return SimLog();
    }

    // `image` as the main controller's image of upgrade.fw, written by matrix-fwpack; empty
    // when it failed.
    std::filesystem::path PackMainImage(const Bytes& image) {
        const std::filesystem::path main = std::filesystem::path(dir.Path()) / "main.bin";
        const std::filesystem::path packed = std::filesystem::path(dir.Path()) / "upgrade.fw";
        WriteFile(main, image);
        const std::string pack = std::string(MATRIX_FWPACK_PATH) + " pack -o '" + packed.string() + "' --main '" +
                                 main.string() + "' > /dev/null";
        return std::system(pack.c_str()) == 0 ? packed : std::filesystem::path();
    }

    const std::string ip = OwnLoopbackAddress();
    TempDir dir;
    const std::filesystem::path simLog = std::filesystem::path(dir.Path()) / "sim.log";
    SimProcess sim;
};

TEST_F(MatrixCtlTest, RoutesOverTheSerialLineAndReadsTheRoutingBack) {
    StartSim({"--routing", "4321"});
    const CtlExit route = RunCtl({"--port", "COM1", "route", "2", "C"}, dir.Path());
    EXPECT_EQ(route.code, 0) << route.err;
    EXPECT_EQ(route.out, "input 2 to output C\n");

    const CtlExit routing = RunCtl({"--port", "COM1", "--json", "routing"}, dir.Path());
    EXPECT_EQ(routing.code, 0) << routing.err;
    EXPECT_EQ(routing.out, "{\"ok\": true, \"routing\": {\"A\": 4, \"B\": 3, \"C\": 2, \"D\": 1}}\n");
    EXPECT_NE(SimLog().find("switch input 2 to output C: routing A4 B3 C2 D1"), std::string::npos);
}

// A script's hundred switches through one session and a read-back: one result a line, one
// connect for them all (the General page's, then the Matrix page's as it takes the link over).
TEST_F(MatrixCtlTest, AShellRoutesAHundredTimesOverOneConnection) {
    StartSim();
    std::string input, expected;
    for (int i = 0; i < 100; ++i) {
        const std::string in = std::to_string(i % 4 + 1), out(1, static_cast<char>('A' + i / 4 % 4));
        input += "route " + in + " " + out + "\n";
        expected += "input " + in + " to output " + out + "\n";
    }
    input += "routing\n";
    expected += "output A: input 4; output B: input 4; output C: input 4; output D: input 4\n";
    const CtlExit shell = RunCtl({"--tcp", ip + ":8000", "shell"}, dir.Path(), 15000, input);
    EXPECT_EQ(shell.code, 0) << shell.err;
    EXPECT_EQ(shell.out, expected);
    const std::string log = SimLog();
    EXPECT_EQ(Count(log, "switch input"), 100u);
    EXPECT_EQ(Count(log, "connection from"), 2u) << log;
}

// matrix-ctl's shell fed one line at a time: each result is read before the next line goes in,
// so the test can change the switcher between two commands.
class CtlShell {
public:
    CtlShell(const std::vector<std::string>& args, const std::string& portMap) {
        if (in_.Open() && out_.Open())
            ctl_.Start(MATRIX_CTL_PATH, args, {.in = in_.TakeReadEnd(), .out = out_.TakeWriteEnd()},
                       PortMapEnvironment(portMap));
    }
    ~CtlShell() {
        in_.CloseWriteEnd();  // the end of its input ends the session
        ctl_.Wait(5000);
    }

    // The result line of `command` ("" when none came within 20 s).
    std::string Run(const std::string& command) {
        const std::string line = command + "\n";
        if (::write(in_.WriteEnd(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
        std::string result;
        const bool ended = ReadUntil(out_.ReadEnd(), result, Clock::now() + std::chrono::seconds(20),
                                     [&] { return !result.empty() && result.back() == '\n'; });
        return ended ? result : "";
    }

private:
    Pipe in_, out_;
    ChildProcess ctl_;
};

// The switcher gone between two commands of a session, then back: the next command that needs
// it connects again first, and says why while it cannot. (Over TCP, whose close is there to
// be read once matrix-sim has ended; a serial port's is told by its reader thread, later.)
TEST_F(MatrixCtlTest, ASessionConnectsAgainAfterTheSwitcherWasLost) {
    StartSim({"--routing", "4321"});
    CtlShell shell({"--tcp", ip + ":8000", "shell"}, dir.Path());
    EXPECT_EQ(shell.Run("route 1 A"), "input 1 to output A\n");
    sim.Terminate();
    EXPECT_EQ(shell.Run("route 2 B"), "error: Connect to Matrix failed! (" + ip + ":8000: connection refused)\n");
    StartSim({"--routing", "4321"});
    EXPECT_EQ(shell.Run("route 2 B"), "input 2 to output B\n");
    sim.Terminate();
    StartSim({"--routing", "4321"});
    EXPECT_EQ(shell.Run("route 3 C"), "input 3 to output C\n");
    EXPECT_EQ(shell.Run("routing"), "output A: input 4; output B: input 3; output C: input 3; output D: input 1\n");
}

// A session goes on past a bad line and a failed command; each gets its result line, and
// the exit status is the worst of them.
TEST_F(MatrixCtlTest, ASessionReportsEveryLineAndEndsWithTheWorstStatus) {
    StartSim({"--routing", "1234"});
    const std::filesystem::path batch = std::filesystem::path(dir.Path()) / "room.txt";
    std::ofstream(batch) << "# the projector\nroute 2 B\n\nroute 9 B\nrouting\nedid info ''\nbeep 'on'\n";
    const CtlExit run = RunCtl({"--port", "COM1", "--json", "--batch", batch.string()}, dir.Path());
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_EQ(run.out,
              "{\"ok\": true, \"input\": 2, \"output\": \"B\"}\n"
              "{\"ok\": false, \"error\": \"IN is an input 1 ... 4, not 9\"}\n"
              "{\"ok\": true, \"routing\": {\"A\": 1, \"B\": 2, \"C\": 3, \"D\": 4}}\n"
              "{\"ok\": false, \"error\": \"FILE is empty: name the file\"}\n"
              "{\"ok\": true, \"beep\": true}\n");

    const CtlExit failed = RunCtl({"--tcp", ip + ":8000", "shell"}, dir.Path(), 15000, "routing\n--port COM1 routing\n");
    EXPECT_EQ(failed.code, 2);
    EXPECT_EQ(failed.out,
              "output A: input 1; output B: input 2; output C: input 3; output D: input 4\n"
              "error: --port holds for the whole session: give it before shell or --batch\n");
}

// A device named by its path opens as COM1 would; success is quiet, --verbose tells which
// device opened, and a failure names the path given.
TEST_F(MatrixCtlTest, APortNamedByItsDevicePathOpensQuietlyAndFailuresNameThePath) {
    StartSim({"--routing", "4321"});
    const CtlExit routing = RunCtl({"--port", sim.ComDevice(), "routing"}, "/nonexistent");
    EXPECT_EQ(routing.code, 0) << routing.err;
    EXPECT_EQ(routing.out, "output A: input 4\noutput B: input 3\noutput C: input 2\noutput D: input 1\n");
    EXPECT_EQ(routing.err, "");
    const CtlExit verbose = RunCtl({"--verbose", "--port", "COM1", "routing"}, dir.Path());
    EXPECT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_EQ(verbose.err, "matrix-ctl: COM1 opened " + std::filesystem::canonical(sim.ComDevice()).string() + "\n");

    const std::string missing = dir.Path() + "/ttyUSB9";
    const CtlExit failed = RunCtl({"--port", missing, "routing"}, "/nonexistent");
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, "Open COM failed! (" + missing + ": no such port on this machine)\n");
}

TEST_F(MatrixCtlTest, TcpTakesANameAndAPort) {
    StartSim({"--tcp", "127.0.0.1:0"});
    for (const std::string& address : {"127.0.0.1:" + std::to_string(sim.TcpPort()), "localhost:" + std::to_string(sim.TcpPort())}) {
        SCOPED_TRACE(address);
        const CtlExit routing = RunCtl({"--tcp", address, "--json", "routing"}, dir.Path());
        EXPECT_EQ(routing.code, 0) << routing.err;
        EXPECT_EQ(routing.out, "{\"ok\": true, \"routing\": {\"A\": 1, \"B\": 2, \"C\": 3, \"D\": 4}}\n");
    }
}

TEST_F(MatrixCtlTest, StatusOverTcpAsJsonAndEveryFrameLogged) {
    StartSim({"--input-states", "1011", "--output-states", "0110"});
    const CtlExit status = RunCtl({"--tcp", ip, "--json", "--log", "status"}, dir.Path());
    ASSERT_EQ(status.code, 0) << status.err;
    EXPECT_NE(status.out.find("\"inputs\": {\"1\": true, \"2\": false, \"3\": true, \"4\": true}, "
                              "\"outputs\": {\"A\": false, \"B\": true, \"C\": true, \"D\": false}}\n"),
              std::string::npos)
        << status.out;
    EXPECT_EQ(status.out.rfind("{\"ok\": true, \"device\": {\"type\": \"HDMI MATRIX\", \"size\": \"4x4\", "
                               "\"version\": \"1.2\"}, ", 0), 0u) << status.out;
    // The log on stderr: the connect's beep query, then input 1's query and its answer, in order.
    const std::size_t beep = status.err.find("sent      TCP " + ip);
    const std::size_t ask = status.err.find("A5 5B 01 04 01", beep);
    const std::size_t answer = status.err.find("received", ask);
    EXPECT_NE(beep, std::string::npos) << status.err;
    EXPECT_NE(ask, std::string::npos) << status.err;
    EXPECT_NE(answer, std::string::npos) << status.err;
    // The FW Upgrade page's identity queries and their answers, though its own logs hold none.
    for (const char* query : {"A5 5B 01 01", "A5 5B 01 02", "A5 5B 01 03"}) {
        SCOPED_TRACE(query);
        const std::size_t sent = status.err.find(std::string("FW Upgrade  ") + query);
        EXPECT_NE(sent, std::string::npos) << status.err;
        EXPECT_NE(status.err.find("received  TCP " + ip, sent), std::string::npos) << status.err;
    }
}

// A device whose replies reach the program in single bytes, and also held back to arrive two
// in one read: status, a switch and the routing read-back all end as on a kind link.
TEST_F(MatrixCtlTest, StatusSwitchAndRoutingOverTcpWithRepliesSplitOrCoalesced) {
    const std::vector<std::vector<std::string>> faults = {
        {"--tcp-split", "1"},
        {"--tcp-split", "1", "--tcp-coalesce", "100"},
    };
    for (const std::vector<std::string>& fault : faults) {
        SCOPED_TRACE(fault[0] + (fault.size() > 2 ? " " + fault[2] : ""));
        std::vector<std::string> args{"--routing", "4321", "--input-states", "1011"};
        args.insert(args.end(), fault.begin(), fault.end());
        StartSim(args);
        const CtlExit status = RunCtl({"--tcp", ip, "--json", "status"}, dir.Path());
        EXPECT_EQ(status.code, 0) << status.err;
        EXPECT_NE(status.out.find("\"inputs\": {\"1\": true, \"2\": false, \"3\": true, \"4\": true}"),
                  std::string::npos)
            << status.out;
        const CtlExit route = RunCtl({"--tcp", ip, "route", "2", "D"}, dir.Path());
        EXPECT_EQ(route.code, 0) << route.err;
        EXPECT_EQ(route.out, "input 2 to output D\n");
        const CtlExit routing = RunCtl({"--tcp", ip, "--json", "routing"}, dir.Path());
        EXPECT_EQ(routing.code, 0) << routing.err;
        EXPECT_EQ(routing.out, "{\"ok\": true, \"routing\": {\"A\": 4, \"B\": 3, \"C\": 2, \"D\": 2}}\n");
    }
}

TEST_F(MatrixCtlTest, EdidDownloadOverTcpReachesTheSimulator) {
    const std::filesystem::path saved = std::filesystem::path(dir.Path()) / "saved";
    StartSim({"--save-edid", saved.string()});
    const Bytes edid = MakeEdid(1, 0x5A);
    const std::filesystem::path file = std::filesystem::path(dir.Path()) / "display.BIN";
    WriteFile(file, edid);

    const CtlExit download = RunCtl({"--tcp", ip, "edid", "download", file.string(), "--input", "2"}, dir.Path());
    EXPECT_EQ(download.code, 0) << download.err;
    EXPECT_EQ(download.out, "Download successfully!\n");
    sim.Terminate();
    const std::string kept = FileText(saved / "edid-1.bin");  // the first packet it received
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), edid);
}

TEST_F(MatrixCtlTest, FirmwareUpgradeOverTheSerialLineReachesTheSimulator) {
    const std::filesystem::path saved = std::filesystem::path(dir.Path()) / "saved";
    StartSim({"--save-firmware", saved.string(), "--reboot-frames", "0"});
    Bytes image(600);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::filesystem::path packed = PackMainImage(image);
    ASSERT_FALSE(packed.empty());

    const CtlExit upgrade = RunCtl({"--port", "COM1", "firmware", "upgrade", packed.string()}, dir.Path());
    EXPECT_EQ(upgrade.code, 0) << upgrade.err;
    EXPECT_EQ(upgrade.out,
              "Upgrading Part_1.1.0.0...\nSystem rebooting,Please wait...\nSystem reboot ok\n"
              "Part_1.1.0.0 upgrading complete\nFirmware upgrade Successfully\n");
    sim.Terminate();
    // Three blocks: the image, then zero bytes to the end of the last.
    image.resize(3 * 256, 0);
    const std::string kept = FileText(saved / "firmware-part1.bin");
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), image);
}

// Every reply doubled, as a relay that repeats or a slow device past the retry sends them:
// status shows the device line once, and an upgrade leaves the device with the image, on
// either link.
TEST_F(MatrixCtlTest, EveryReplyDoubledChangesNoResult) {
    const std::filesystem::path saved = std::filesystem::path(dir.Path()) / "saved";
    // Over TCP each copy also arrives in pieces.
    std::vector<std::string> args{"--save-firmware", saved.string(), "--reboot-frames", "0", "--tcp-split", "5"};
    for (const char* command : {"01:01", "01:02", "01:03", "01:04", "01:05", "01:06", "01:0A", "01:0B", "20:01"})
        args.insert(args.end(), {"--dup", command});
    Bytes image(6000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31 + i / 256 + 7);
    const std::filesystem::path packed = PackMainImage(image);
    ASSERT_FALSE(packed.empty());
    image.resize(24 * 256, 0);  // blocks 0..23, the last filled up with zeros

    for (const std::vector<std::string>& link : {std::vector<std::string>{"--port", "COM1"}, {"--tcp", ip}}) {
        SCOPED_TRACE(link[0]);
        std::filesystem::remove_all(saved);
        StartSim(args);
        std::vector<std::string> status = link;
        status.push_back("status");
        const CtlExit shown = RunCtl(status, dir.Path());
        EXPECT_EQ(shown.code, 0) << shown.err;
        EXPECT_EQ(Count(shown.out, "Device: "), 1u) << shown.out;
        EXPECT_NE(shown.out.find("Device: HDMI MATRIX 4x4          Version: 1.2"), std::string::npos) << shown.out;

        std::vector<std::string> upgrade = link;
        upgrade.insert(upgrade.end(), {"firmware", "upgrade", packed.string()});
        const CtlExit upgraded = RunCtl(upgrade, dir.Path(), 60000);
        EXPECT_EQ(upgraded.code, 0) << upgraded.err;
        EXPECT_NE(upgraded.out.find("Firmware upgrade Successfully"), std::string::npos) << upgraded.out;
        sim.Terminate();
        const std::string kept = FileText(saved / "firmware-part1.bin");
        EXPECT_EQ(Bytes(kept.begin(), kept.end()), image);
    }
}

// Key beep off, then on, in one session, each acknowledgement doubled: the box follows the
// device, so "on" is sent and the device ends on.
TEST_F(MatrixCtlTest, BeepOffThenOnWithDoubledAcknowledgements) {
    StartSim({"--dup", "06:01", "--key-beep", "on"});
    const CtlExit shell = RunCtl({"--tcp", ip, "shell"}, dir.Path(), 15000, "beep off\nbeep on\n");
    EXPECT_EQ(shell.code, 0) << shell.err;
    EXPECT_EQ(shell.out, "key beep off\nkey beep on\n");
    const std::string log = SimLogOnceHungUp();
    const std::size_t off = log.find("A5 5B 06 01 F0"), on = log.find("A5 5B 06 01 0F");
    ASSERT_NE(off, std::string::npos) << log;
    ASSERT_NE(on, std::string::npos) << log;
    EXPECT_LT(off, on);
    EXPECT_EQ(Count(log, "A5 5B 06 01 0F"), 1u);
}

// A file the upgrade could not carry whole is refused when opened, with the reason, and
// nothing of it reaches the device.
TEST_F(MatrixCtlTest, AFirmwareFileTheUpgradeCannotCarryWholeIsRefused) {
    StartSim();
    Bytes dataInSkippedRange(70000, 0xFF), lastBlockSkipped(241 * 256, 0xFF);
    dataInSkippedRange[61703] = 0x00;
    const struct {
        const char* name;
        const Bytes& main;
        const char* reason;
    } cases[] = {
        {"data in a bank's skipped range", dataInSkippedRange, "part 1 data byte 61703 is not the padding 0xFF"},
        {"the last block a skipped one", lastBlockSkipped, "part 1's last block (241) is one of the blocks 241..255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = std::filesystem::path(dir.Path()) / "refused.fw";
        WriteFile(file, firmware::MergedImage({{c.main, {}, {}, {}}}));
        const CtlExit upgrade = RunCtl({"--tcp", ip, "firmware", "upgrade", file.string()}, dir.Path());
        EXPECT_EQ(upgrade.code, 1);
        EXPECT_TRUE(upgrade.err.starts_with(std::string("The upgrade cannot carry this firmware file whole! (") + c.reason))
            << upgrade.err;
    }
    EXPECT_EQ(SimLog().find("A5 5B 20 01"), std::string::npos) << "no part was started";
}

// The connection dropped as the upgrade begins: the notice, and the Messages line that
// names the part.
TEST_F(MatrixCtlTest, AFailedUpgradeNamesThePartThatFailed) {
    StartSim({"--drop-tcp-after-frames", "4"});
    const std::filesystem::path packed = PackMainImage(Bytes(600, 0x5A));
    ASSERT_FALSE(packed.empty());
    const CtlExit upgrade = RunCtl({"--tcp", ip, "firmware", "upgrade", packed.string()}, dir.Path(), 30000);
    EXPECT_EQ(upgrade.code, 1);
    EXPECT_EQ(upgrade.err, "Time out! (Write to Part_1.1.0.0 failed)\n");
}

// The page's own time-out of a switch, 8 s, runs on the virtual clock (tests/driver); here
// the command's own bound, as the program prints it.
TEST_F(MatrixCtlTest, ASilentDeviceEndsInTheCommandsOwnBound) {
    StartSim({"--silent-for", "02:03"});  // switch commands are lost
    const CtlExit bounded = RunCtl({"--tcp", ip, "--json", "--timeout", "1", "route", "1", "A"}, dir.Path());
    EXPECT_EQ(bounded.code, 1);
    EXPECT_EQ(bounded.err, "no outcome within 1 s (--timeout)\n");
    EXPECT_EQ(bounded.out, "{\"ok\": false, \"error\": \"no outcome within 1 s (--timeout)\"}\n");
}

// The FW Upgrade page's device query unanswered: Status fails rather than leave it out.
TEST_F(MatrixCtlTest, StatusFailsWhenTheDeviceLineWasLost) {
    StartSim({"--silent-for", "01:03"});  // the version query
    const CtlExit status = RunCtl({"--tcp", ip, "status"}, dir.Path());
    EXPECT_EQ(status.code, 1) << status.out;
    EXPECT_EQ(status.err, "no answer from the device (the FW Upgrade page's query of the device's type, size and "
                          "version)\n");
    EXPECT_EQ(status.out, "");
}

// A port of ::1 that nothing listens on: bound once to find it, then let go.
std::uint16_t UnusedIpv6Port() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin6_port);
}

// Connect's failure with its reason: a port nothing listens on, over IPv4 and IPv6.
TEST_F(MatrixCtlTest, AFailedConnectSaysWhereAndWhy) {
    for (const std::string& address : {ip + ":8000", "[::1]:" + std::to_string(UnusedIpv6Port())}) {
        SCOPED_TRACE(address);
        const CtlExit routing = RunCtl({"--tcp", address, "routing"}, dir.Path());
        EXPECT_EQ(routing.code, 1);
        EXPECT_EQ(routing.err, "Connect to Matrix failed! (" + address + ": connection refused)\n");
    }
    // COM2 leads nowhere here, so no real UART of this machine is ever opened.
    const std::string entry = dir.Path() + "/COM2";
    std::filesystem::create_symlink(dir.Path() + "/no-such-device", entry);
    const CtlExit serial = RunCtl({"--port", "COM2", "routing"}, dir.Path());
    EXPECT_EQ(serial.code, 1);
    EXPECT_EQ(serial.err, "Open COM failed! (COM2 (" + entry + "): no such port on this machine)\n");
}

TEST(MatrixCtl, BadUsageEndsWithStatusTwoBeforeAnyLinkIsOpened) {
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"frobnicate"},
        {"status"},                                  // no link
        {"--port", "COM20", "status"},               // no such port name
        {"--tcp", "10.0.0", "status"},               // not an address
        {"--tcp", "010.0.0.1", "status"},            // octal to a resolver, decimal to the program
        {"--port", "COM1", "--tcp", "127.0.0.1", "status"},
        {"--port", "COM1", "route", "2"},            // OUT missing
        {"--port", "COM1", "route", "5", "C"},       // no input 5
        {"--port", "COM1", "route", "2", "E"},       // no output E
        {"--port", "COM1", "beep", "loud"},
        {"--port", "COM1", "edid", "set", "17", "--input", "1"},
        {"--port", "COM1", "edid", "set", "1"},      // --input missing
        {"--port", "COM1", "edid", "copy", "--input", "1"},
        {"--port", "COM1", "status", "--input", "1"},  // not its option
        {"--port", "COM1", "status", "--colour"},
        {"--port", "COM0", "status"},
        {"--port", "ttyUSB0", "status"},             // a device path is absolute
        {"--tcp", "host:0", "status"},
        {"--tcp", "8000", "status"},                 // no shorthand IPv4 forms
        {"--tcp", "0x7f000001:8000", "status"},
        {"--tcp", "host:65536", "status"},
        {"--tcp", "[::1", "status"},
        {"--tcp", "", "status"},
        {"--tcp", "127.0.0.1", "--timeout", "0", "status"},
        {"--tcp", "127.0.0.1", "--timeout", "soon", "status"},
        {"edid", "info", ""},                         // an empty name names no file
        {"--tcp", "127.0.0.1", "firmware", "upgrade", ""},
        {"--tcp", "127.0.0.1", "edid", "download", "", "--input", "1"},
        {"edid"},                                     // a group without its command
        {"--port", "COM1", "-x", "status"},          // no such short option
        {"netconfig", "--mac", "02005E102030", "--new-mac", "02005E102031"},  // neither --static nor --auto
        {"netconfig", "--mac", "02005E10203", "--auto", "--new-mac", "02005E102031"},
        {"netconfig", "--mac", "02005E102030", "--static", "10.0.0.300", "--new-mac", "02005E102031"},
    };
    for (const std::vector<std::string>& line : lines) {
        std::string shown;
        for (const std::string& word : line) shown += word + " ";
        SCOPED_TRACE(shown);
        const CtlExit run = RunCtl(line, "/nonexistent");
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find("\nTry 'matrix-ctl"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A file the command reads is checked before any link opens: a missing one, a folder and one
// it may not read end in status 1 with the path and the system's reason.
TEST(MatrixCtl, AFileThatCannotBeReadEndsInStatusOneBeforeTheLink) {
    TempDir dir;
    const std::string missing = dir.Path() + "/none.BIN";
    const std::string closed = dir.Path() + "/closed.BIN";
    std::ofstream(closed) << "x";
    std::filesystem::permissions(closed, std::filesystem::perms::none);
    const bool rootReadsAnything = ::geteuid() == 0;
    struct Case {
        std::vector<std::string> line;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"edid", "info", missing}, missing + ": No such file or directory\n"},
        {{"edid", "fit", missing, dir.Path() + "/out.BIN"}, missing + ": No such file or directory\n"},
        {{"edid", "info", dir.Path()}, dir.Path() + ": Is a directory\n"},
        // Port 1 of a loopback address: nothing listens, so only a file check that comes first passes.
        {{"--tcp", "127.0.0.1:1", "edid", "download", missing, "--input", "1"}, missing + ": No such file or directory\n"},
        {{"--tcp", "127.0.0.1:1", "firmware", "upgrade", missing}, missing + ": No such file or directory\n"},
        {{"--tcp", "127.0.0.1:1", "--batch", missing}, missing + ": No such file or directory\n"},
    };
    if (!rootReadsAnything) cases.push_back({{"edid", "info", closed}, closed + ": Permission denied\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.back());
        const CtlExit run = RunCtl(c.line, "/nonexistent");
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(MatrixCtl, EveryCommandHasItsHelpAndTheProgramItsVersion) {
    const CtlExit version = RunCtl({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("matrix-ctl ", 0), 0u) << version.out;

    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"status"}, {"route"}, {"routing"}, {"beep"}, {"factory-reset"},
             {"edid", "set"}, {"edid", "copy"}, {"edid", "download"}, {"edid", "info"}, {"edid", "fit"}, {"firmware", "upgrade"}, {"search"}, {"netconfig"}}) {
        std::vector<std::string> line = command;
        line.push_back("--help");
        const CtlExit help = RunCtl(line);
        SCOPED_TRACE(command.back());
        EXPECT_EQ(help.code, 0);
        std::string words;
        for (const std::string& word : command) words += " " + word;
        EXPECT_NE(help.out.find(words), std::string::npos) << help.out;
        EXPECT_NE(RunCtl({"--help"}).out.find(words), std::string::npos);
        if (command.size() == 2) {
            EXPECT_NE(RunCtl({command.front(), "--help"}).out.find(words), std::string::npos);
        }
    }
    // The modes edid set takes, by number and text.
    const CtlExit set = RunCtl({"edid", "set", "-h"});
    for (const char* mode : {"\n  1                     1080i,Stereo Audio 2.0\n", "\n  16                    Default EDID\n"})
        EXPECT_NE(set.out.find(mode), std::string::npos) << set.out;
    const CtlExit shell = RunCtl({"shell", "--help"});
    EXPECT_EQ(shell.code, 0);
    EXPECT_NE(shell.out.find("one command a line"), std::string::npos) << shell.out;
}

TEST(MatrixCtl, EdidInfoTellsWhatAFileDescribesAndRefusesWhatThePageRefuses) {
    TempDir dir;
    const std::filesystem::path good = std::filesystem::path(dir.Path()) / "good.BIN";
    WriteFile(good, MakeEdid(1));
    const CtlExit info = RunCtl({"edid", "info", good.string()});
    EXPECT_EQ(info.code, 0) << info.err;
    for (const char* line : {"Manufacturer: ABC\n", "Product: TEST TV\n", "Preferred mode: 1920x1080 @ 60 Hz\n",
                             "Block 0: checksum", "Block 1: checksum"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    const CtlExit json = RunCtl({"--json", "edid", "info", good.string()});
    for (const char* field : {"\"version\": \"1.3\"", "\"extensions\": [\"CTA-861 Extension Block\"]",
                              "\"preferred_mode\": \"1920x1080 @ 60 Hz\"", "\"max_tmds_mhz\": 0", "\"audio\": []"})
        EXPECT_NE(json.out.find(field), std::string::npos) << field << "\n" << json.out;

    Bytes broken = MakeEdid();
    broken[20] ^= 0x01;  // the block no longer sums to 0
    const std::filesystem::path bad = std::filesystem::path(dir.Path()) / "bad.BIN";
    WriteFile(bad, broken);
    const CtlExit refused = RunCtl({"--json", "edid", "info", bad.string()});
    EXPECT_EQ(refused.code, 1);
    const std::string reason = "Please select the correct EDID file!: block 0's checksum (byte 127) is 0x" +
                               Hex2(broken[127]) + ", expected 0x" + Hex2(broken[127] - 1);
    EXPECT_EQ(refused.err, reason + "\n");
    EXPECT_EQ(refused.out, "{\"ok\": false, \"error\": \"" + reason + "\"}\n");
}

// "edid fit" writes the 256 bytes the device takes and says what it left out; "edid info"
// takes them, and refuses the longer file, pointing to "edid fit".
TEST(MatrixCtl, EdidFitMakesALongerEdidOneTheDeviceTakes) {
    TempDir dir;
    const std::filesystem::path in = std::filesystem::path(dir.Path()) / "long.BIN",
                                out = std::filesystem::path(dir.Path()) / "fitted.BIN";
    Bytes longer = MakeEdid(1);
    Bytes displayId(128, 0);
    displayId[0] = 0x70;
    displayId[127] = static_cast<std::uint8_t>(-0x70);
    longer.insert(longer.end(), displayId.begin(), displayId.end());
    longer[126] = 2;
    longer[127] = static_cast<std::uint8_t>(longer[127] - 1);
    WriteFile(in, longer);

    const CtlExit refused = RunCtl({"edid", "info", in.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("the file holds 384 bytes; an EDID file the device takes holds 128 or 256; "
                               "'matrix-ctl edid fit' makes the 256 bytes it takes"),
              std::string::npos)
        << refused.err;

    const CtlExit fit = RunCtl({"edid", "fit", in.string(), out.string()});
    EXPECT_EQ(fit.code, 0) << fit.err;
    EXPECT_NE(fit.out.find("(256 bytes): the base block and the first CTA-861 block"), std::string::npos) << fit.out;
    EXPECT_NE(fit.out.find("Left out: block 2 (DisplayID Extension Block)"), std::string::npos) << fit.out;
    const std::string kept = FileText(out);
    EXPECT_EQ(Bytes(kept.begin(), kept.end()), MakeEdid(1));
    EXPECT_EQ(RunCtl({"edid", "info", out.string()}).code, 0);

    // An existing OUT is left as it is, unless --force.
    const CtlExit again = RunCtl({"edid", "fit", in.string(), out.string()});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, out.string() + ": File exists (--force writes over it)\n");
    EXPECT_EQ(FileText(out), kept);
    const CtlExit json = RunCtl({"--json", "edid", "fit", in.string(), out.string(), "--force"});
    EXPECT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.out.find("\"left_out\": [\"block 2 (DisplayID Extension Block)\"]"), std::string::npos) << json.out;
    const CtlExit broken = RunCtl({"edid", "fit", out.string() + ".none", out.string()});
    EXPECT_EQ(broken.code, 1);
}

// Inside the namespace only: the search broadcasts.
std::string SearchInThePrivateLan() {
    TempDir portMap;
    SimProcess sim;
    if (!sim.Start({"--tcp", "127.0.0.1:0", "--udp-bind", "0.0.0.0", "--mac", "02:00:5E:10:20:30", "--ip", "10.77.0.9"},
                   portMap.Path()))
        return "!matrix-sim did not start: " + sim.Output();
    const CtlExit search = RunCtl({"--json", "search"}, portMap.Path());
    return std::to_string(search.code) + " " + search.out + search.err;
}

// Inside the namespace only: netconfig broadcasts, and so does the search after it.
std::string ConfigureThenSearchInThePrivateLan() {
    TempDir portMap;
    SimProcess sim;
    if (!sim.Start({"--tcp", "127.0.0.1:0", "--udp-bind", "0.0.0.0", "--mac", "02:00:5E:10:20:30", "--ip", "10.77.0.9"},
                   portMap.Path()))
        return "!matrix-sim did not start: " + sim.Output();
    const CtlExit configure = RunCtl(
        {"netconfig", "--mac", "02:00:5e:10:20:30", "--static", "10.77.0.50", "--new-mac", "02-00-5E-AA-BB-CC"},
        portMap.Path());
    const CtlExit search = RunCtl({"search"}, portMap.Path());
    return std::to_string(configure.code) + " " + configure.out + configure.err + "| " + std::to_string(search.code) +
           " " + search.out + search.err;
}

TEST(MatrixCtl, SearchAndNetconfigOnAPrivateLan) {
    const PrivateLanResult found = RunInPrivateLan(SearchInThePrivateLan);
    if (!found.ran) GTEST_SKIP() << found.output;
    EXPECT_EQ(found.output, "0 {\"ok\": true, \"devices\": [{\"ip\": \"10.77.0.9\", \"mac\": \"02005E102030\"}]}\n");

    const PrivateLanResult configured = RunInPrivateLan(ConfigureThenSearchInThePrivateLan);
    ASSERT_TRUE(configured.ran) << configured.output;
    EXPECT_EQ(configured.output, "0 Matrix configuration completed successfully!\n| 0 10.77.0.50  02005EAABBCC\n");
}

}  // namespace
}  // namespace mc::test
