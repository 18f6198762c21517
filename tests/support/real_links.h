#pragma once
// The program without a view, for tests on real links: the real event loop, sockets, the
// machine's serial ports (named through $MATRIX_PORT_MAP) and scripted file and message
// boxes. Tests open the main window and choose tabs as the operator does.

#include <string>

#include "link/system_serial_ports.h"
#include "platform/system_network.h"
#include "platform/real_event_loop.h"
#include "testing/scripted_dialogs.h"
#include "program/program.h"

namespace mc::test {

struct RealLinks {
    RealEventLoop loop;
    SystemNetwork network{loop};
    SystemSerialPorts ports;
    ScriptedDialogs dialogs{loop};
    Program program{loop, network, ports, &dialogs};
    AppState& state = program.state;

    // As after the General page confirmed the TCP link to `ip`.
    void TcpLinkTo(const std::string& ip) {
        state.linkMode = LinkMode::Tcp;
        state.deviceIp = ip;
        state.tcpLinkUp = 1;
    }

    // The main window opened on the General page; tabs chosen as the operator chooses them.
    Program& OpenMainWindow() {
        if (!program.main.IsCreated()) program.main.Open();
        return program;
    }
    void ShowTab(TabIndex tab) { program.main.MouseDown(CMainDlg::kTabLabelIds[tab]); }

    // The main window shows `tab` in TCP mode: true once the page's TCP connect is up (within
    // `waitMs`) and it has taken up the link.
    bool ShowOverTcp(TabIndex tab, int waitMs) {
        OpenMainWindow();
        ShowTab(tab);
        return loop.RunUntil([&] { return state.tcpConnected == 1 && !program.main.ResumePending(); }, waitMs);
    }
};

}  // namespace mc::test
