// The page over a real serial channel: a pseudo-terminal linked as COM5, its far side
// answered by the simulated switcher, on the real-time loop.

#include <gtest/gtest.h>

#include <string>

#include "../serial/pty_peer.h"
#include "general/general_ids.h"
#include "sim/matrix_device.h"
#include "support/real_links.h"

namespace mc::test {
namespace {

using namespace mc::general;

constexpr int kPtyPort = 5;

TEST(GeneralPageEndToEnd, ConnectAndStatusOverAPseudoTerminal) {
    ScopedPortMap portMap;
    ASSERT_TRUE(portMap.LeadOtherPortsNowhere(kPtyPort));
    PtyPeer peer(kPtyPort);
    ASSERT_TRUE(peer.Ready());

    RealLinks links;
    RealEventLoop& loop = links.loop;
    AppState& state = links.state;

    sim::MatrixDevice device;
    device.State().outputConnected[2] = false;
    const int watch = loop.WatchHandle(peer.Master(), true, false, [&](int events) {
        if ((events & HandleReadable) == 0) return;
        const std::string got = peer.ReadAvailable();
        for (const sim::DeviceReply& reply : device.Receive({reinterpret_cast<const std::uint8_t*>(got.data()), got.size()}))
            peer.Write({reinterpret_cast<const char*>(reply.bytes.data()), reply.bytes.size()});
    });

    {
        CGeneralPage& page = links.OpenMainWindow().general;
        ASSERT_EQ(page.Item(kPortList).items, std::vector<std::string>{"COM5"});

        page.Click(kSerialConnect);
        ASSERT_EQ(state.comOpen, 1);
        ASSERT_TRUE(loop.RunUntil([&] { return page.IsChecked(kBeepCheck); }, 2000));  // Connect's query

        page.Click(kStatus);  // the wait box's loop runs until the last reply

        EXPECT_EQ(page.ItemText(kFirstInputLine), "HDMI IN1: Connect");
        EXPECT_EQ(page.ItemText(kFirstInputLine + 3), "HDMI IN4: Connect");
        EXPECT_EQ(page.ItemText(kFirstOutputLine + 2), "HDMI OUTC: Disconnect");
        EXPECT_EQ(page.ItemText(kFirstOutputLine + 3), "HDMI OUTD: Connect");
        EXPECT_EQ(state.noticeShown, 0);
        page.Click(kSerialConnect);
    }
    loop.UnwatchHandle(watch);
}

}  // namespace
}  // namespace mc::test
