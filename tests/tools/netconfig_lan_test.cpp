// The network configuration dialog on real sockets against matrix-sim, only inside a network
// namespace with a LAN of its own: "OK" broadcasts. The simulator hears the request once,
// takes the new address and MAC, and the next search finds it under them.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../net/private_lan.h"
#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "general/device_search.h"
#include "general/net_config_dlg.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "platform/posix_network.h"
#include "testing/virtual_event_loop.h"
#include "support/sim_process.h"
#include "support/recording_window.h"

namespace mc::test {
namespace {

using D = CNetConfigDlg;

class NoSerialPorts : public SerialPorts {
public:
    std::unique_ptr<SerialChannel> CreateChannel() override { return nullptr; }
};

// Inside the namespace: configure the simulator, then search; what came of it as one line.
std::string ConfigureThenSearch() {
    TempDir portMap;
    SimProcess sim;
    const std::string log = portMap.Path() + "/sim.log";
    if (!sim.Start({"--tcp", "127.0.0.1:0", "--udp-bind", "0.0.0.0", "--mac", "02:00:5E:10:20:30", "--ip",
                    "10.77.0.9", "--log", log},
                   portMap.Path()))
        return "!matrix-sim did not start: " + sim.Output();

    VirtualEventLoop loop;
    PosixNetwork network{loop};
    NoSerialPorts ports;
    AppState state;
    DialogBoxes boxes{loop, state};
    AppContext ctx{loop, state, network, ports, boxes};
    RecordingWindow mainWindow{loop};
    ctx.mainWindow = mainWindow.Handle();
    RecordingWindow page{loop, IpListAndReceivedLog()};
    CDeviceSearch search{state, network, page, {kIpListId, kReceivedLogId}, mainWindow.Handle(), {}};
    page.onMessage = [&](const Received& r) {
        if (r.msg == WM_DISCOVERY_READ) search.OnDiscoveryRead(r.lParam);
    };

    state.deviceIp = "10.77.0.9";
    state.deviceMac = "02005E102030";
    D dialog{ctx};
    dialog.Open();
    dialog.Click(D::kStaticIpRadio);
    const char* octets[] = {"10", "77", "0", "50"};
    const char* macs[] = {"02", "00", "5E", "AA", "BB", "CC"};
    for (int i = 0; i < 4; ++i) dialog.SetItemText(D::kIpEdits[i], octets[i]);
    for (int i = 0; i < 6; ++i) dialog.SetItemText(D::kMacEdits[i], macs[i]);
    dialog.Click(D::kOk);
    loop.WaitForIo([&] { return mainWindow.Count(WM_NETCONFIG_NOTIFY) == 1; }, 2000);
    std::string result = "confirmed " + std::to_string(mainWindow.Count(WM_NETCONFIG_NOTIFY)) + " |";

    search.Search();
    loop.WaitForIo([&] { return page.ListCount(kIpListId) == 1; }, 2000);
    for (const std::string& ip : page.Item(kIpListId).items) result += " " + ip;
    sim.Terminate();
    std::ifstream in(log);
    int heard = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("config") != std::string::npos && line.find("rx datagram") != std::string::npos) ++heard;
    return result + " " + state.deviceMac + " | requests heard " + std::to_string(heard);
}

TEST(NetConfigOnALan, SimulatorTakesTheNewAddressAndIsFoundUnderIt) {
    PrivateLanResult result = RunInPrivateLan(ConfigureThenSearch);
    if (!result.ran) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.output, "confirmed 1 | 10.77.0.50 02005EAABBCC | requests heard 1");
}

}  // namespace
}  // namespace mc::test
