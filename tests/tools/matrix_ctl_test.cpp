// matrix-ctl as a program against matrix-sim as a separate process: over the pseudo-terminal
// linked as COM1 in a private port map and over TCP on a loopback address of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../edid/edid_fixture.h"
#include "../net/loopback_peer.h"
#include "../net/private_lan.h"
#include "ctl_process.h"
#include "sim_process.h"

namespace mc::test {
namespace {

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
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

TEST_F(MatrixCtlTest, StatusOverTcpAsJsonAndEveryFrameLogged) {
    StartSim({"--input-states", "1011", "--output-states", "0110"});
    const CtlExit status = RunCtl({"--tcp", ip, "--json", "--log", "status"}, dir.Path());
    ASSERT_EQ(status.code, 0) << status.err;
    EXPECT_NE(status.out.find("\"inputs\": {\"1\": true, \"2\": false, \"3\": true, \"4\": true}, "
                              "\"outputs\": {\"A\": false, \"B\": true, \"C\": true, \"D\": false}}\n"),
              std::string::npos)
        << status.out;
    EXPECT_EQ(status.out.rfind("{\"ok\": true, \"device\": \"Device: HDMI MATRIX 4x4 ", 0), 0u) << status.out;
    // The log on stderr: the connect's beep query, then input 1's query and its answer, in order.
    const std::size_t beep = status.err.find("sent      TCP " + ip);
    const std::size_t ask = status.err.find("A5 5B 01 04 01", beep);
    const std::size_t answer = status.err.find("received", ask);
    EXPECT_NE(beep, std::string::npos) << status.err;
    EXPECT_NE(ask, std::string::npos) << status.err;
    EXPECT_NE(answer, std::string::npos) << status.err;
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
    const std::filesystem::path main = std::filesystem::path(dir.Path()) / "main.bin";
    const std::filesystem::path packed = std::filesystem::path(dir.Path()) / "upgrade.fw";
    WriteFile(main, image);
    const std::string pack = std::string(MATRIX_FWPACK_PATH) + " pack -o '" + packed.string() + "' --main '" +
                             main.string() + "' > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);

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

TEST_F(MatrixCtlTest, ASilentDeviceEndsInTheProgramsTimeOut) {
    StartSim({"--silent-for", "02:03"});  // switch commands are lost
    const CtlExit route = RunCtl({"--port", "COM1", "route", "1", "A"}, dir.Path());
    EXPECT_EQ(route.code, 1);
    EXPECT_EQ(route.err, "Time out!\n");
    EXPECT_EQ(route.out, "");
}

TEST(MatrixCtl, BadUsageEndsWithStatusTwoBeforeAnyLinkIsOpened) {
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"frobnicate"},
        {"status"},                                  // no link
        {"--port", "COM20", "status"},               // no such port name
        {"--tcp", "10.0.0", "status"},               // not an address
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
        EXPECT_NE(run.err.find("usage: matrix-ctl"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(MatrixCtl, EveryCommandHasItsHelpAndTheProgramItsVersion) {
    const CtlExit version = RunCtl({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("matrix-ctl ", 0), 0u) << version.out;

    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"status"}, {"route"}, {"routing"}, {"beep"}, {"factory-reset"},
             {"edid", "set"}, {"edid", "copy"}, {"edid", "download"}, {"edid", "info"}, {"firmware", "upgrade"}, {"search"}, {"netconfig"}}) {
        std::vector<std::string> line = command;
        line.push_back("--help");
        const CtlExit help = RunCtl(line);
        SCOPED_TRACE(command.back());
        EXPECT_EQ(help.code, 0);
        std::string words;
        for (const std::string& word : command) words += " " + word;
        EXPECT_NE(help.out.find(words), std::string::npos) << help.out;
        EXPECT_NE(RunCtl({"--help"}).out.find(words), std::string::npos);
    }
}

TEST(MatrixCtl, EdidInfoTellsWhatAFileDescribesAndRefusesWhatThePageRefuses) {
    TempDir dir;
    const std::filesystem::path good = std::filesystem::path(dir.Path()) / "good.BIN";
    WriteFile(good, MakeEdid(1));
    const CtlExit info = RunCtl({"edid", "info", good.string()});
    EXPECT_EQ(info.code, 0) << info.err;
    for (const char* line : {"Manufacturer: ABC\n", "Product: TEST TV\n", "Preferred mode: 1920x1080 @ 60.00 Hz\n",
                             "Block 0: checksum", "Block 1: checksum"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;

    Bytes broken = MakeEdid();
    broken[20] ^= 0x01;  // the block no longer sums to 0
    const std::filesystem::path bad = std::filesystem::path(dir.Path()) / "bad.BIN";
    WriteFile(bad, broken);
    const CtlExit refused = RunCtl({"--json", "edid", "info", bad.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "Please select the correct EDID file!\n");
    EXPECT_EQ(refused.out, "{\"ok\": false, \"error\": \"Please select the correct EDID file!\"}\n");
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
