#pragma once
// What the program hands its pages, without a view, for tests on real links: the real event
// loop, sockets, the machine's serial ports (named through $MATRIX_PORT_MAP), the dialog
// boxes and scripted file and message boxes. A page is shown the way the main window shows
// it; `RealProgram` holds the four pages and the main window itself.

#include <string>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/main_dlg.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "general/general_page.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "matrix/matrix_page.h"
#include "platform/posix_network.h"
#include "platform/real_event_loop.h"
#include "platform/scripted_dialogs.h"

namespace mc::test {

struct RealLinks {
    RealEventLoop loop;
    AppState state;
    PosixNetwork network{loop};
    PosixSerialPorts ports;
    DialogBoxes boxes{loop, state};
    ScriptedDialogs dialogs{loop};
    AppContext ctx{loop, state, network, ports, boxes, 0, &dialogs};

    // As after the General page confirmed the TCP link to `ip`.
    void TcpLinkTo(const std::string& ip) {
        state.linkMode = LinkMode::Tcp;
        state.deviceIp = ip;
        state.tcpLinkUp = 1;
    }

    // Shows `page` as the main window does in TCP mode: the page-change steps, its own TCP
    // connect (false when it is not up within `waitMs`), and its resume link.
    template <class PageType>
    bool ShowOverTcp(PageType& page, int waitMs) {
        if (!page.IsCreated()) page.Create(page.PageTemplate());
        page.PageChangeStarted();
        page.PrepareShow();
        page.Show();
        page.ConnectTcp();
        if (!loop.RunUntil([&] { return state.tcpConnected == 1; }, waitMs)) return false;
        page.ResumeLink();
        return true;
    }
};

// The program's pages and main window on real links, opened on the General page.
struct RealProgram {
    explicit RealProgram(RealLinks& links)
        : general(links.ctx), edid(links.ctx), matrix(links.ctx), firmware(links.ctx),
          main(links.ctx, general, edid, matrix, firmware) {
        main.Open();
    }

    void ShowTab(TabIndex tab) { main.MouseDown(CMainDlg::kTabLabelIds[tab]); }

    CGeneralPage general;
    CEdidPage edid;
    CMatrixPage matrix;
    CFirmwarePage firmware;
    CMainDlg main;
};

}  // namespace mc::test
