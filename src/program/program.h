#pragma once
// The whole program assembled once: the shared state, the notice, wait and configuring
// boxes, the context every window is handed, the four pages, the network dialog, the main
// window and the protocol log. What it runs on comes from the caller: the event loop, the
// network, the serial ports and the desktop's file chooser and message box, so the same
// program runs in a window, from the command line and as one session of the server.

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/main_dlg.h"
#include "app/protocol_log.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "general/general_page.h"
#include "general/net_config_dlg.h"
#include "link/app_state.h"
#include "matrix/matrix_page.h"

namespace mc {

struct Program {
    // Built, not yet open: the caller opens the main window once it watches what it needs.
    Program(EventLoop& loop, Network& network, SerialPorts& serialPorts,
            SystemDialogs* systemDialogs);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    AppState state;
    DialogBoxes boxes;
    AppContext ctx;
    CGeneralPage general;
    CEdidPage edid;
    CMatrixPage matrix;
    CFirmwarePage firmware;
    CNetConfigDlg netConfig;
    CMainDlg main;
    CProtocolLog log;
};

}  // namespace mc
