// The connection panel: port listing, serial and TCP connect, mode switching, device choice,
// the resume after a page change and the search hook.

#include "app/icons.h"
#include "app/page_show.h"
#include "general_fixture.h"

namespace mc::test {
namespace {

// Hands back a copy of the list's entries, in order. Comparing whole vectors catches a wrong
// order, a duplicate or an extra entry as well as a missing one.
std::vector<std::string> Entries(const CGeneralPage& page, int listId) { return page.Item(listId).items; }

TEST_F(GeneralPageTest, WithoutPortsTheListStaysEmptyAndConnectFailsOnTheLastPortTried) {
    OpenPage();
    // Port changes have to show within 500 ms, so 1600 ms gives the listing several chances to put
    // in an entry that does not belong there.
    loop.RunFor(1600);
    EXPECT_TRUE(Entries(*page, kPortList).empty());

    const std::int64_t clickedAt = loop.NowMs();
    page->Click(kSerialConnect);  // returns when the notice has closed

    // comPort keeps the last number tried even though nothing was opened there. Only comOpen,
    // still 0 below, tells whether the page holds a port.
    EXPECT_EQ(state.comPort, 19);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Open COM failed!"});
    EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{clickedAt + 1500});
    EXPECT_EQ(state.comOpen, 0);
    EXPECT_EQ(page->ItemText(kSerialConnect), "Connect");
    // A failed connect must not leave the listing switched off. 700 ms is longer than the half
    // second within which a new port has to appear.
    ports.Attach(4, device);  // the listing goes on
    loop.RunFor(700);
    EXPECT_EQ(Entries(*page, kPortList), std::vector<std::string>{"COM4"});
}

TEST_F(GeneralPageTest, PortsThatComeAndGoAreListedWithinHalfASecondKeepingTheSelection) {
    ports.Attach(2, device);
    OpenPage();
    EXPECT_EQ(Entries(*page, kPortList), std::vector<std::string>{"COM2"});
    EXPECT_EQ(page->ListText(kPortList), "COM2");
    // 730 is not a multiple of 500, so the next port does not turn up at a whole number of half
    // seconds after the page was opened.
    loop.RunFor(730);

    // COM1 arrives later but is listed first. The selected COM2 moves from index 0 to index 1, so
    // a selection kept by index alone would now show COM1.
    ports.Attach(1, device);
    loop.RunFor(500);
    EXPECT_EQ(Entries(*page, kPortList), (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(page->ListText(kPortList), "COM2");

    // This time the selected port itself goes away. The selection has to fall to the port that is
    // left instead of staying blank or naming one that is gone.
    ports.Unplug(2);
    loop.RunFor(500);
    EXPECT_EQ(Entries(*page, kPortList), std::vector<std::string>{"COM1"});
    EXPECT_EQ(page->ListText(kPortList), "COM1");
}

TEST_F(GeneralPageTest, SerialConnectFreezesTheListAndSurvivesModeSwitching) {
    // Set before connecting, because the query sent by the connect reads it. The ticked box
    // checked below can then only come from that reply.
    device.State().keyBeep = true;
    ConnectSerial();

    EXPECT_EQ(state.comOpen, 1);
    EXPECT_EQ(state.comPort, kDevicePortNumber);
    EXPECT_EQ(page->PageStopBits(), 2);
    EXPECT_EQ(page->ItemText(kSerialConnect), "Disconnect");
    EXPECT_EQ(page->Item(kSerialIcon).icon, kIconConnected);
    // The disabled list and the stopped timer belong together: while the port is open, neither the
    // user nor a listing round may change which port is selected.
    EXPECT_FALSE(page->Item(kPortList).enabled);
    EXPECT_FALSE(page->TimerArmed(kPortListTimer));
    EXPECT_EQ(SentCommands(), std::vector<std::string>{"01 0B 00 00 00"});
    EXPECT_TRUE(page->IsChecked(kBeepCheck));  // from the beep-state reply

    // Changing the mode only changes which connect button can be used; the serial port stays open.
    // Coming back must therefore not unfreeze the port list, which depends on the connection and
    // not on the mode.
    page->Click(kTcpModeRadio);
    EXPECT_EQ(state.comOpen, 1);
    EXPECT_FALSE(page->Item(kSerialConnect).enabled);
    EXPECT_TRUE(page->Item(kTcpConnect).enabled);
    page->Click(kSerialModeRadio);
    EXPECT_TRUE(page->Item(kSerialConnect).enabled);
    EXPECT_FALSE(page->Item(kPortList).enabled);  // still connected

    // The same button now disconnects. It has to undo all that the connect did, including arming
    // the listing timer again, or the list would stay as it was from then on.
    page->Click(kSerialConnect);
    EXPECT_EQ(state.comOpen, 0);
    EXPECT_EQ(page->ItemText(kSerialConnect), "Connect");
    EXPECT_EQ(page->Item(kSerialIcon).icon, kIconDisconnected);
    EXPECT_TRUE(page->Item(kPortList).enabled);
    EXPECT_TRUE(page->TimerArmed(kPortListTimer));
}

TEST_F(GeneralPageTest, TcpConnectConfirmsAfterTheCheckAndAnotherAddressDropsIt) {
    ChooseTcp();
    page->Click(kTcpConnect);
    EXPECT_EQ(page->ItemText(kTcpConnect), "Connect");  // not before the 100 ms check
    // The click only starts the connect; the result is taken at the check 100 ms later. Running
    // 200 ms covers that check and the beep query it sends.
    loop.RunFor(200);

    EXPECT_EQ(state.tcpLinkUp, 1);
    EXPECT_EQ(page->ItemText(kTcpConnect), "Disconnect");
    EXPECT_EQ(page->Item(kTcpIcon).icon, kIconConnected);
    EXPECT_EQ(SentCommands(), std::vector<std::string>{"01 0B 00 00 00"});
    EXPECT_EQ(SentFrames()[0].timeMs, 100);

    // The address list and the device table are matched by index. Selecting entry 1 must take the
    // second MAC, 66778899AABB, along with the second address.
    state.deviceTable.Add("001122334455");
    state.deviceTable.Add("66778899AABB");
    page->ListAdd(kIpList, "192.168.0.101");
    page->SelectItem(kIpList, 1);
    EXPECT_EQ(state.deviceIp, "192.168.0.101");
    EXPECT_EQ(state.deviceMac, "66778899AABB");
    // No loop time passes between the selection and these checks: the link to the former address
    // is dropped within the selection itself, not by a later timer.
    EXPECT_EQ(state.tcpConnected, 0);
    EXPECT_EQ(state.tcpLinkUp, 0);
    EXPECT_EQ(page->ItemText(kTcpConnect), "Connect");
    EXPECT_EQ(page->Item(kTcpIcon).icon, kIconDisconnected);
}

TEST_F(GeneralPageTest, DisconnectAfterThePeerClosedConnectsAgain) {
    device.Faults().dropTcpAfterFrames = 1;  // closes after the beep query
    ChooseTcp();
    page->Click(kTcpConnect);
    loop.RunFor(200);
    // These two lines secure the state the test is about: the connection is already gone while the
    // button still offers to disconnect.
    ASSERT_EQ(state.tcpConnected, 0);
    ASSERT_EQ(page->ItemText(kTcpConnect), "Disconnect");

    // Taken as a plain disconnect, this click would leave the user without a link. The second beep
    // query below shows that a new connection was made.
    page->Click(kTcpConnect);
    loop.RunFor(200);
    EXPECT_EQ(state.tcpLinkUp, 1);
    EXPECT_EQ(SentCommands(), (std::vector<std::string>{"01 0B 00 00 00", "01 0B 00 00 00"}));
}

// Both buttons start with the same connect and the same check, so one set of expectations serves
// for both.
TEST_F(GeneralPageTest, TcpConnectToNoDeviceFails) {
    struct Case {
        const char* name;
        int button;
    };
    for (const Case& c : {Case{"Connect", kTcpConnect}, Case{"Status", kStatus}}) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        ChooseTcp("192.168.0.200");
        const std::int64_t clickedAt = loop.NowMs();
        page->Click(c.button);
        // Over TCP the click returns before the check has run, so the loop has to be run on. The
        // notice opens at 100 ms and closes at 1100 ms, well inside these 2000 ms.
        loop.RunFor(2000);

        EXPECT_EQ(Notices(), std::vector<std::string>{"Connect to Matrix failed!"});
        EXPECT_EQ(Times(TraceKind::NoticeOpened), std::vector<std::int64_t>{clickedAt + 100});
        EXPECT_EQ(Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{clickedAt + 1100});
        EXPECT_EQ(state.tcpLinkUp, 0);
        EXPECT_EQ(page->ItemText(kTcpConnect), "Connect");
        // This matters for Status, whose wait box may open only after the connection is confirmed.
        // A box opened earlier would have no sequence to close it.
        EXPECT_TRUE(Times(TraceKind::WaitOpened).empty());
        EXPECT_TRUE(SentFrames().empty());
    }
}

TEST_F(GeneralPageTest, ResumeLinkComplainsWhenTheLinkIsGone) {
    struct Case {
        const char* name;
        LinkMode mode;
        bool linkUp;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {"serial, port open", LinkMode::Serial, true, {}},
        {"serial, no port", LinkMode::Serial, false, {"Open COM failed!"}},
        {"TCP, connected", LinkMode::Tcp, true, {}},
        {"TCP, not connected", LinkMode::Tcp, false, {"Connect to Matrix failed!"}},
    };
    // The port is present in every case. In the serial case without a link it is closed by a
    // second click on the connect button, not missing.
    ports.Attach(kDevicePortNumber, device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == LinkMode::Serial) {
            ConnectSerial();
            if (!c.linkUp) page->Click(kSerialConnect);
        } else {
            ChooseTcp();
            if (c.linkUp) page->Click(kTcpConnect);
            loop.RunFor(200);
        }
        // Drops what connecting and disconnecting left in the trace, so that the notices counted
        // below come from the resume alone.
        trace.Clear();
        page->ResumeLink();
        loop.RunFor(2000);
        EXPECT_EQ(Notices(), c.notices);
        if (c.mode == LinkMode::Serial && c.linkUp) {
            // The port is the page's again: a query goes out on it.
            page->Click(kBeepCheck);
            loop.RunFor(100);
            // One frame from the device proves both directions: the query reached it through the
            // reopened port and was answered.
            EXPECT_EQ(trace.Of(TraceKind::FromDevice).size(), 1u);
        }
    }
}

// A slow link's handshake outlasts the 100 ms check: the check waits for the connect to end,
// for at most three seconds, then fails as at once.
TEST_F(GeneralPageTest, ConnectAndStatusWaitForASlowHandshake) {
    struct Case {
        const char* name;
        int button;
        int connectDelayMs;
        std::vector<std::string> notices;
        std::int64_t checkedAfterMs;  // the link's outcome shown
    };
    // A handshake of 400 ms shows its result at 401 ms, once the connect has ended. One of 60000
    // ms outlasts the whole run of 2999 + 20000 ms, so there the limit of 3000 ms decides.
    const Case cases[] = {
        {"Connect, handshake of 400 ms", kTcpConnect, 400, {}, 401},
        {"Status, handshake of 400 ms", kStatus, 400, {}, 401},
        {"Connect, no handshake", kTcpConnect, 60000, {"Connect to Matrix failed!"}, 3000},
        {"Status, no handshake", kStatus, 60000, {"Connect to Matrix failed!"}, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChooseTcp();
        device.Faults().tcpConnectDelayMs = c.connectDelayMs;
        trace.Clear();
        const std::int64_t clickedAt = loop.NowMs();
        page->Click(c.button);
        // Stops one millisecond short of the expected moment, for example 400 ms after the click
        // for 401. Nothing may show yet, neither success nor failure.
        loop.RunFor(c.checkedAfterMs - 1);
        EXPECT_EQ(page->ItemText(kTcpConnect), "Connect");
        EXPECT_TRUE(Notices().empty());
        loop.RunFor(20000);

        EXPECT_EQ(Notices(), c.notices);
        const bool up = c.notices.empty();
        // A confirmed link shows first as a frame sent, a failed one as a notice. Status goes on
        // to send many frames, so only the first one's time is compared.
        EXPECT_EQ(Times(up ? TraceKind::ToDevice : TraceKind::NoticeOpened).front(), clickedAt + c.checkedAfterMs);
        EXPECT_EQ(state.tcpLinkUp, up ? 1 : 0);
        EXPECT_EQ(page->ItemText(kTcpConnect), up ? "Disconnect" : "Connect");
        if (c.button == kStatus && up) {
            // Output 4 is the last port the sequence asks, so its state is known only if the
            // queries before it were answered too.
            EXPECT_TRUE(page->PortConnected(true, 4)) << "the status ran to its end";
        }
        EXPECT_FALSE(state.noticeShown || state.waitShown);
    }
}

// The page shown again connects anew; on a slow link that connect is still under way when the
// page takes up its link, and a connect that then fails is still reported.
TEST_F(GeneralPageTest, ALinkResumedDuringASlowConnectReportsItsFailure) {
    ChooseTcp();
    page->Click(kTcpConnect);
    loop.RunFor(200);
    ASSERT_EQ(state.tcpLinkUp, 1);
    // Set only after the first connect has succeeded, so that the connect made by showing the page
    // again is the one that hangs.
    device.Faults().tcpConnectDelayMs = 60000;
    trace.Clear();
    ASSERT_TRUE(ShowPageSteps(*page, state));
    loop.RunFor(kResumeDelayMs);
    page->ResumeLink();
    // The three seconds count from the connect in ShowPageSteps, not from ResumeLink.
    // kResumeDelayMs has already passed, so this brings the total to 2999 ms, and the single
    // millisecond further down reaches 3000.
    loop.RunFor(3000 - kResumeDelayMs - 1);  // the connect's three seconds of patience
    EXPECT_TRUE(Notices().empty());
    loop.RunFor(1);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Connect to Matrix failed!"});
}

// A page change cuts a reply off when the page lets its port go. The port is opened anew
// with its queues purged, so the rest of that reply never comes: the first reply after the
// resume has to be read from its own first byte, not finish the one cut off.
TEST_F(GeneralPageTest, AReplyCutOffByAPageChangeLeavesTheNextReplyWhole) {
    device.State().keyBeep = false;
    ConnectSerial();
    const CommandFrame cutOff = BuildFrame({0x06, 0x01});
    // These four bytes are the two header bytes and 06 01. Were they kept across the reopening,
    // the start of the next reply would be joined to them and the acknowledgement below would be
    // lost.
    Receive(std::span(cutOff).first(4));
    page->StopSerial();
    page->ResumeLink();

    page->Click(kBeepCheck);
    loop.RunFor(100);
    EXPECT_TRUE(page->IsChecked(kBeepCheck)) << "the device's acknowledgement was taken";
    EXPECT_TRUE(device.State().keyBeep);
}

TEST_F(GeneralPageTest, SearchDropsTheTcpLinkAndListsTheDevice) {
    ChooseTcp();
    page->Click(kTcpConnect);
    loop.RunFor(200);
    ASSERT_EQ(state.tcpLinkUp, 1);

    // The link goes down inside the click, while the answers come in later through the loop. That
    // is why the flags are checked before the loop runs and the list after it.
    page->Click(kSearch);
    EXPECT_EQ(state.tcpConnected, 0);
    EXPECT_EQ(state.tcpLinkUp, 0);
    EXPECT_EQ(page->ItemText(kTcpConnect), "Connect");
    loop.RunFor(100);
    EXPECT_EQ(Entries(*page, kIpList), std::vector<std::string>{kDeviceAddress});
    EXPECT_EQ(state.deviceMac, "001C91054401");
}

TEST_F(GeneralPageTest, SearchListsEverySwitcherThatAnswersInArrivalOrder) {
    sim::MatrixDevice second;
    second.State().ip = {192, 168, 0, 101};
    // The table holds a MAC as twelve hex digits without separators: these six bytes become
    // 001C91054402, and only the last digit differs from the first device's.
    second.State().mac = {0x00, 0x1C, 0x91, 0x05, 0x44, 0x02};
    network.AddDevice(second);
    ChooseTcp();

    page->Click(kSearch);
    loop.RunFor(100);
    EXPECT_EQ(Entries(*page, kIpList), (std::vector<std::string>{kDeviceAddress, "192.168.0.101"}));
    // The first device to answer becomes the chosen one. The second is only recorded, at index 1
    // in both the list and the table, so that selecting it later finds its own MAC.
    EXPECT_EQ(page->ListSelection(kIpList), 0);
    EXPECT_EQ(state.deviceIp, kDeviceAddress);
    EXPECT_EQ(state.deviceMac, "001C91054401");
    EXPECT_EQ(state.deviceTable.count, 2);
    EXPECT_EQ(state.deviceTable.macs[1], "001C91054402");
}

TEST_F(GeneralPageTest, ConfigButtonOpensWhatIsPluggedIn) {
    OpenPage();
    page->Click(kTcpModeRadio);
    int opened = 0;
    // The action behind the button is supplied from outside the page. The count is checked without
    // running the loop, so the handler has to be called within the click, and just once.
    page->SetConfigHandler([&] { ++opened; });
    page->Click(kConfig);
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace mc::test
