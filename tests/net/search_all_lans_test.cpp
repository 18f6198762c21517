// The search on every LAN the machine is on: which broadcast addresses the interfaces give,
// and a real search inside a namespace on two LANs that finds the switcher on each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/device_search.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "platform/net_interfaces.h"
#include "platform/posix_network.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"
#include "two_lans.h"

namespace mc {
namespace {

using Targets = std::vector<std::string>;

class ScriptedInterfaces : public NetInterfaces {
public:
    std::vector<InterfaceAddress> list;
    std::vector<InterfaceAddress> Ipv4Interfaces() const override { return list; }
};

TEST(BroadcastTargets, LimitedBroadcastThenEachUpBroadcastInterfaceOnce) {
    const InterfaceAddress wired{"eth0", "192.168.1.255", true, true};
    const InterfaceAddress wireless{"wlan0", "10.0.0.255", true, true};
    const InterfaceAddress loopback{"lo", "", true, false};
    const InterfaceAddress down{"eth1", "172.16.0.255", false, true};
    const InterfaceAddress pointToPoint{"tun0", "", true, false};
    const InterfaceAddress secondAddressSameLan{"eth0", "192.168.1.255", true, true};
    struct Case {
        const char* name;
        std::vector<InterfaceAddress> interfaces;
        Targets targets;
    };
    const Case cases[] = {
        {"no interfaces", {}, {"255.255.255.255"}},
        {"wired and wireless", {loopback, wired, wireless}, {"255.255.255.255", "192.168.1.255", "10.0.0.255"}},
        {"down and point-to-point left out", {down, pointToPoint, wired}, {"255.255.255.255", "192.168.1.255"}},
        {"two addresses on one LAN", {wired, secondAddressSameLan}, {"255.255.255.255", "192.168.1.255"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BroadcastTargets(c.interfaces), c.targets) << c.name;
}

TEST(BroadcastTargets, RealNetworkAsksItsInterfacesEachTime) {
    VirtualEventLoop loop;
    ScriptedInterfaces interfaces;
    PosixNetwork network{loop, &interfaces};
    EXPECT_EQ(network.BroadcastAddresses(), Targets{"255.255.255.255"});
    interfaces.list = {{"wlan0", "10.0.0.255", true, true}};
    EXPECT_EQ(network.BroadcastAddresses(), (Targets{"255.255.255.255", "10.0.0.255"}));
}

// One real search on the system's interfaces; what it found as one line.
std::string SearchBothLans() {
    VirtualEventLoop loop;
    PosixNetwork network{loop};
    AppState state;
    test::RecordingWindow page{loop, test::IpListAndReceivedLog()};
    test::RecordingWindow mainWindow{loop};
    CDeviceSearch search{state, network, page, {test::kIpListId, test::kReceivedLogId}, mainWindow.Handle(), {}};
    page.onMessage = [&](const test::Received& r) {
        if (r.msg == WM_DISCOVERY_READ) search.OnDiscoveryRead(r.lParam);
    };
    search.Search();
    loop.WaitForIo([&] { return page.ListCount(test::kIpListId) == 2; }, 2000);
    // The switcher on the first LAN hears two requests; give its second answer time to come.
    loop.WaitForIo([] { return false; }, 300);
    std::string found;
    for (const std::string& ip : page.Item(test::kIpListId).items) found += ip + " ";
    for (int i = 0; i < state.deviceTable.count; ++i) found += state.deviceTable.macs[i] + " ";
    return found + "| answers " + std::to_string(mainWindow.Count(WM_NETCONFIG_NOTIFY));
}

TEST(SearchOnTwoLans, FindsTheSwitcherOnEachLanOnce) {
    const test::PrivateLanResult result = test::RunOnTwoLans(SearchBothLans);
    if (!result.ran) GTEST_SKIP() << result.output;
    // The order depends on which answer arrives first.
    const bool firstLanFirst = result.output.rfind("10.77.0.2 ", 0) == 0;
    EXPECT_EQ(result.output, firstLanFirst ? "10.77.0.2 10.78.0.2 02005E007702 02005E007802 | answers 2"
                                           : "10.78.0.2 10.77.0.2 02005E007802 02005E007702 | answers 2");
}

}  // namespace
}  // namespace mc
