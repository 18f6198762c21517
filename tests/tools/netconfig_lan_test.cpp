// The network configuration dialog on real sockets against matrix-sim, only inside a network
// namespace with a LAN of its own: "OK" broadcasts. The simulator hears the request once,
// takes the new address and MAC, and the next search finds it under them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../net/private_lan.h"
#include "general/general_ids.h"
#include "support/real_links.h"
#include "support/sim_process.h"
#include "testing/trace.h"

namespace mc::test {
namespace {

using D = CNetConfigDlg;

constexpr const char* kConfirmed = "Matrix configuration completed successfully!";

// Inside the namespace: configure the simulator through the program's dialog; the main
// window confirms and searches again. What came of it as one line.
std::string ConfigureThenSearch() {
    TempDir portMap;
    SimProcess sim;
    const std::string log = portMap.Path() + "/sim.log";
    if (!sim.Start({"--tcp", "127.0.0.1:0", "--udp-bind", "0.0.0.0", "--mac", "02:00:5E:10:20:30", "--ip",
                    "10.77.0.9", "--log", log},
                   portMap.Path()))
        return "!matrix-sim did not start: " + sim.Output();

    RealLinks links;
    Trace trace{links.loop};
    links.loop.SetTrace(&trace);
    Program& program = links.OpenMainWindow();
    links.state.deviceIp = "10.77.0.9";
    links.state.deviceMac = "02005E102030";
    D& dialog = program.netConfig;
    dialog.Open();
    dialog.Click(D::kStaticIpRadio);
    const char* octets[] = {"10", "77", "0", "50"};
    const char* macs[] = {"02", "00", "5E", "AA", "BB", "CC"};
    for (int i = 0; i < 4; ++i) dialog.SetItemText(D::kIpEdits[i], octets[i]);
    for (int i = 0; i < 6; ++i) dialog.SetItemText(D::kMacEdits[i], macs[i]);
    dialog.Click(D::kOk);
    // The configuring box is modal: it confirms, searches and closes once the device is found.
    links.loop.RunUntil([&] { return !trace.Of(TraceKind::ConfigClosed).empty(); }, 10'000);
    int confirmed = 0;
    for (const TraceEvent& e : trace.Of(TraceKind::ConfigText)) confirmed += e.text == kConfirmed;
    std::string result = "confirmed " + std::to_string(confirmed) + " |";
    for (const std::string& ip : program.general.Item(general::kIpList).items) result += " " + ip;
    sim.Terminate();
    std::ifstream in(log);
    int heard = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("config") != std::string::npos && line.find("rx datagram") != std::string::npos) ++heard;
    return result + " " + links.state.deviceMac + " | requests heard " + std::to_string(heard);
}

TEST(NetConfigOnALan, SimulatorTakesTheNewAddressAndIsFoundUnderIt) {
    PrivateLanResult result = RunInPrivateLan(ConfigureThenSearch);
    if (!result.ran) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.output, "confirmed 1 | 10.77.0.50 02005EAABBCC | requests heard 1");
}

}  // namespace
}  // namespace mc::test
