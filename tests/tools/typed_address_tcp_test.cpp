// A typed address over real TCP: the General page connects to matrix-sim at 127.0.0.1, found
// by no search, and reads the status through it. Inside a namespace of its own, so that
// port 8000 of its loopback is free.

#include <gtest/gtest.h>

#include <string>

#include "../net/private_lan.h"
#include "general/general_ids.h"
#include "support/real_links.h"
#include "support/sim_process.h"

namespace mc::test {
namespace {

using namespace mc::general;

std::string ConnectToTypedAddress() {
    TempDir portMap;
    SimProcess sim;
    if (!sim.Start({"--tcp", "127.0.0.1:8000", "--output-states", "1101"}, portMap.Path()))
        return "!matrix-sim did not start: " + sim.Output();

    RealLinks links;
    RealEventLoop& loop = links.loop;
    AppState& state = links.state;
    CGeneralPage& page = links.OpenMainWindow().general;

    page.Click(kTcpModeRadio);
    page.TypeListText(kIpList, "127.0.0.1");
    page.Click(kTcpConnect);
    if (!loop.RunUntil([&] { return page.ItemText(kTcpConnect) == "Disconnect"; }, 2000))
        return "not connected: " + page.ItemText(kTcpConnect) + " " + state.noticeText;
    // The key-beep answer first: two replies read at once would lose the second.
    if (!loop.RunUntil([&] { return page.IsChecked(kBeepCheck); }, 2000)) return "no key-beep answer";
    page.Click(kStatus);  // the wait box's loop runs until the last reply
    return page.ItemText(kFirstOutputLine + 1) + " | " + page.ItemText(kFirstOutputLine + 2);
}

TEST(TypedAddressOverTcp, ConnectsToTheSimulatorAndReadsItsStatus) {
    const PrivateLanResult result = RunInPrivateLan(ConnectToTypedAddress);
    if (!result.ran) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.output, "HDMI OUTB: Connect | HDMI OUTC: Disconnect");
}

}  // namespace
}  // namespace mc::test
