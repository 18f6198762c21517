// An address typed into "Matrix  IP", for a switcher that no search reaches: Connect and
// Status use it as they use a listed one, text that is no IPv4 (or IPv6) address is refused
// with a notice and nothing sent, and "Config..." asks for a search first.

#include "general_fixture.h"

namespace mc::test {
namespace {

class TypedAddressTest : public GeneralPageTest {
protected:
    TypedAddressTest() {
        OpenPage();
        page->Click(kTcpModeRadio);
        page->SetConfigHandler([this] { ++configOpened; });
    }
    int configOpened = 0;
};

TEST_F(TypedAddressTest, TypedAddressIsTheChosenDeviceForConnectAndStatus) {
    for (int button : {kTcpConnect, kStatus}) {
        SCOPED_TRACE(button);
        page->TypeListText(kIpList, "192.168.0.10");  // a first keystroke or two
        page->TypeListText(kIpList, kDeviceAddress);
        EXPECT_EQ(state.deviceIp, kDeviceAddress);
        EXPECT_EQ(state.deviceMac, "");
        page->Click(button);
        loop.RunFor(6000);
        EXPECT_EQ(page->ItemText(kTcpConnect), "Disconnect");
        EXPECT_EQ(state.tcpConnected, 1);
        EXPECT_TRUE(Notices().empty()) << trace.Dump();
        trace.Clear();
    }
    EXPECT_EQ(page->ItemText(kFirstInputLine), "HDMI IN1: Connect") << "Status ran over the typed address";
}

TEST_F(TypedAddressTest, TextThatIsNoAddressIsRefusedAndNothingSent) {
    for (const char* typed : {"192.168.0.1000", "192.168.0", "matrix.local", "192.168.0.100 "}) {
        for (int button : {kTcpConnect, kStatus}) {
            SCOPED_TRACE(std::string(typed) + " " + std::to_string(button));
            trace.Clear();
            page->TypeListText(kIpList, typed);
            page->Click(button);  // returns once the notice has closed
            loop.RunFor(6000);
            EXPECT_EQ(Notices(), std::vector<std::string>{"Not an IPv4 address!"});
            EXPECT_TRUE(trace.Of(TraceKind::ToDevice).empty());
            EXPECT_EQ(state.tcpSocket, nullptr);
            EXPECT_EQ(page->StatusRunning(), 0);
        }
    }
}

// An IPv6 address is an address: the connect is tried (no switcher of this network has
// one, so it fails as a connect does).
TEST_F(TypedAddressTest, AnIpv6AddressIsTried) {
    page->TypeListText(kIpList, "fe80::1");
    page->Click(kTcpConnect);
    loop.RunFor(6000);
    EXPECT_NE(state.tcpSocket, nullptr);
    EXPECT_EQ(state.deviceIp, "fe80::1");
    EXPECT_EQ(Notices(), std::vector<std::string>{"Connect to Matrix failed!"});
}

TEST_F(TypedAddressTest, ConfigForATypedDeviceAsksForASearchFirst) {
    page->TypeListText(kIpList, kDeviceAddress);
    page->Click(kConfig);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Search for this Matrix first!"});
    EXPECT_EQ(configOpened, 0);

    // Found by Search, the same device can be configured.
    trace.Clear();
    page->Click(kSearch);
    loop.RunFor(10);
    ASSERT_EQ(page->ListText(kIpList), kDeviceAddress);
    page->Click(kConfig);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(configOpened, 1);
}

}  // namespace
}  // namespace mc::test
