#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "platform/program_version.h"
#include "support/sim_process.h"

namespace mc::test {
namespace {

namespace fs = std::filesystem;

struct BadOption {
    std::vector<std::string> args;
    // Some cases end right after the quoted value, which leaves the rest of that message free to
    // change.
    const char* message;  // part of what it says
};

TEST(MatrixSimCli, BadOptionsAreUsageErrorsThatNameTheOption) {
    const BadOption kCases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--com"}, "--com: needs a value N"},
        {{"--com", "20"}, "--com '20': expected a number 1..19"},
        {{"--size", "9x4"}, "--size '9x4'"},
        {{"--tcp", "localhost"}, "--tcp 'localhost': expected ADDR:PORT"},
        {{"--mac", "00:11:22"}, "--mac '00:11:22'"},
        {{"--id", "SHORT"}, "--id 'SHORT': expected exactly eight"},
        {{"--silent-for", "0203"}, "--silent-for '0203'"},
        {{"--dup", "20"}, "--dup '20': expected a command as GROUP:COMMAND"},
        {{"--input-states", "12"}, "--input-states '12'"},
        {{"--key-beep", "maybe"}, "--key-beep 'maybe': expected on or off"},
        {{"--standby=yes"}, "--standby takes no value"},
    };
    for (const BadOption& c : kCases) {
        SimExit run = RunSimToEnd(c.args);
        EXPECT_EQ(run.code, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

TEST(MatrixSimCli, HelpListsEveryOption) {
    SimExit run = RunSimToEnd({"--help"});
    EXPECT_EQ(run.code, 0);
    for (const char* option :
         {"--tcp", "--udp-bind", "--com", "--line-rate", "--size", "--type", "--device-version", "--id", "--mac", "--ip",
          "--input-states", "--output-states", "--routing", "--edid-codes", "--key-beep", "--standby",
          "--reply-latency-ms", "--silent-for", "--silent-after-frames", "--wrong-checksum-for", "--standby-for",
          "--dup", "--late", "--refuse-upgrade-part", "--drop-block-ack", "--never-back-from-reboot", "--drop-tcp-after-frames", "--log", "--save-edid",
          "--save-firmware"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// --version is the program's, wherever it stands; the device's own has a name of its own.
TEST(MatrixSimCli, VersionIsTheProgramsAndTheDevicesHasItsOwnOption) {
    const std::vector<std::string> kVersion[] = {
        {"--version"}, {"--version", "--size", "4x4"}, {"--size", "4x4", "--version"}};
    for (const std::vector<std::string>& args : kVersion) {
        SimExit run = RunSimToEnd(args);
        EXPECT_EQ(run.code, 0) << args.size();
        EXPECT_EQ(run.out, std::string("matrix-sim ") + kProgramVersion + "\n");
    }
    SimExit bad = RunSimToEnd({"--device-version", "one"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--device-version 'one': expected MAJOR.MINOR"), std::string::npos) << bad.err;
}

TEST(MatrixSimCli, ATcpPortInUseIsAClearError) {
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    // The zeroed address asked bind for port 0, so the system chose a free port; getsockname is
    // what tells which one.
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string endpoint = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // The holder is closed after this call returns, so the port stays taken for the simulator's
    // whole run.
    SimExit run = RunSimToEnd({"--tcp", endpoint});
    ::close(holder);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("TCP " + endpoint + " is in use"), std::string::npos) << run.err;
}

TEST(MatrixSimCli, AComPortInUseIsRefusedAndLeftAlone) {
    TempDir portMap;
    const fs::path entry = fs::path(portMap.Path()) / "COM3";
    fs::create_symlink("/dev/null", entry);

    // TCP port 0 cannot clash with anything, which leaves the COM3 entry as the reason for exit
    // code 1.
    SimExit run = RunSimToEnd({"--tcp", "127.0.0.1:0", "--com", "3"}, portMap.Path());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("COM3 is in use by /dev/null"), std::string::npos) << run.err;
    EXPECT_EQ(fs::read_symlink(entry), "/dev/null");
}

TEST(MatrixSimCli, ASecondSimulatorCannotTakeTheSameComPort) {
    // Declared before the simulator so that it is destroyed after it: the directory outlives the
    // process that keeps a link in it.
    TempDir portMap;
    SimProcess first;
    ASSERT_TRUE(first.Start({"--tcp", "127.0.0.1:0", "--com", "2"}, portMap.Path())) << first.Output();

    SimExit second = RunSimToEnd({"--tcp", "127.0.0.1:0", "--com", "2"}, portMap.Path());
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("COM2 is in use by " + first.ComDevice()), std::string::npos) << second.err;
    EXPECT_EQ(fs::read_symlink(fs::path(portMap.Path()) / "COM2"), first.ComDevice());
}

}  // namespace
}  // namespace mc::test
