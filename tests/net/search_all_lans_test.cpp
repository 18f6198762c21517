// The search on every LAN the machine is on: which broadcast addresses the interfaces give,
// and a real search inside a namespace on two LANs that finds the switcher on each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/device_search.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "platform/net_interfaces.h"
#include "platform/system_network.h"
#include "testing/virtual_event_loop.h"
#include "support/recording_window.h"
#include "two_lans.h"

namespace mc {
namespace {

using Targets = std::vector<std::string>;

// Stands in for the system's interface list, so a test can set the interfaces and the limited
// broadcast's source address and change them between calls.
class ScriptedInterfaces : public NetInterfaces {
public:
    std::vector<InterfaceAddress> list;
    std::string limitedSource;
    std::vector<InterfaceAddress> Ipv4Interfaces() const override { return list; }
    std::string LimitedBroadcastSource() const override { return limitedSource; }
};

// Each LAN once: the limited broadcast covers the LAN of the interface it leaves by.
TEST(BroadcastTargets, LimitedBroadcastThenEachOtherLanOnce) {
    const InterfaceAddress wired{"eth0", "192.168.1.255", true, true, "192.168.1.20"};
    const InterfaceAddress wireless{"wlan0", "10.0.0.255", true, true, "10.0.0.7"};
    const InterfaceAddress loopback{"lo", "", true, false, "127.0.0.1"};
    const InterfaceAddress down{"eth1", "172.16.0.255", false, true, "172.16.0.3"};
    const InterfaceAddress pointToPoint{"tun0", "", true, false, "10.8.0.2"};
    // Same broadcast address as the first eth0 entry but a different own address, to show that
    // LANs are told apart by broadcast address.
    const InterfaceAddress secondAddressSameLan{"eth0", "192.168.1.255", true, true, "192.168.1.21"};
    struct Case {
        const char* name;
        std::vector<InterfaceAddress> interfaces;
        std::string limitedSource;
        Targets targets;
    };
    const Case cases[] = {
        {"no interfaces", {}, "", {"255.255.255.255"}},
        {"one LAN", {loopback, wired}, "192.168.1.20", {"255.255.255.255"}},
        {"wired and wireless, leaving by wired", {loopback, wired, wireless}, "192.168.1.20",
         {"255.255.255.255", "10.0.0.255"}},
        {"wired and wireless, leaving by wireless", {loopback, wired, wireless}, "10.0.0.7",
         {"255.255.255.255", "192.168.1.255"}},
        {"leaving by a point-to-point link", {pointToPoint, wired}, "10.8.0.2", {"255.255.255.255", "192.168.1.255"}},
        {"down left out", {down, wired}, "192.168.1.20", {"255.255.255.255"}},
        {"two addresses on one LAN", {wired, secondAddressSameLan}, "192.168.1.21", {"255.255.255.255"}},
        {"no route for the limited broadcast", {loopback, wired, wireless}, "", {"192.168.1.255", "10.0.0.255"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BroadcastTargets(c.interfaces, c.limitedSource), c.targets) << c.name;
}

TEST(BroadcastTargets, RealNetworkAsksItsInterfacesEachTime) {
    VirtualEventLoop loop;
    ScriptedInterfaces interfaces;
    interfaces.limitedSource = "192.168.1.20";
    SystemNetwork network{loop, &interfaces};
    EXPECT_EQ(network.BroadcastAddresses(), Targets{"255.255.255.255"});
    interfaces.list = {{"wlan0", "10.0.0.255", true, true, "10.0.0.7"}};
    EXPECT_EQ(network.BroadcastAddresses(), (Targets{"255.255.255.255", "10.0.0.255"}));
}

// One real search on the system's interfaces; what it found as one line.
std::string SearchBothLans() {
    VirtualEventLoop loop;
    SystemNetwork network{loop};
    AppState state;
    test::RecordingWindow page{loop, test::IpListAndReceivedLog()};
    test::RecordingWindow mainWindow{loop};
    CDeviceSearch search{state, network, page, {test::kIpListId, test::kReceivedLogId}, mainWindow.Handle(), {}};
    page.onMessage = [&](const test::Received& r) {
        if (r.msg == WM_DISCOVERY_READ) search.OnDiscoveryRead(r.lParam);
    };
    search.Search();
    loop.WaitForIo([&] { return page.ListCount(test::kIpListId) == 2; }, 2000);
    // Time for a second answer, had a switcher heard the request twice.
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
