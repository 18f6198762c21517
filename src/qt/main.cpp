// matrix-control: the matrix switcher control program on the Qt view.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "app/matrix_app.h"
#include "app/protocol_log.h"
#include "edid/edid_page.h"
#include "firmware/firmware_page.h"
#include "general/general_page.h"
#include "general/net_config_dlg.h"
#include "link/app_state.h"
#include "link/posix_serial_ports.h"
#include "matrix/matrix_page.h"
#include "platform/posix_network.h"
#include "qt/group_frame_style.h"
#include "qt/main_window_view.h"
#include "qt/net_config_view.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_system_dialogs.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "matrix-control: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
                     "to run it without one, start it under Xvfb: xvfb-run -a matrix-control\n");
        return 2;
    }
    QApplication application(argc, argv);
    application.setStyle(new mc::GroupFrameStyle);  // the application owns it

    mc::QtEventLoop loop;
    mc::AppState state;
    mc::PosixNetwork network(loop);
    mc::PosixSerialPorts serialPorts;
    mc::DialogBoxes boxes(loop, state);
    mc::QtSystemDialogs systemDialogs;
    mc::AppContext ctx{loop, state, network, serialPorts, boxes};
    ctx.systemDialogs = &systemDialogs;

    mc::CGeneralPage general(ctx);
    mc::CEdidPage edid(ctx);
    mc::CMatrixPage matrix(ctx);
    mc::CFirmwarePage firmware(ctx);
    mc::CNetConfigDlg netConfig(ctx);
    general.SetConfigHandler([&netConfig] { netConfig.Open(); });

    mc::CMatrixApp app(ctx, general, edid, matrix, firmware);
    if (!app.InitInstance()) {
        std::fprintf(stderr, "matrix-control: sockets are not available\n");
        return 1;
    }
    // Declared before the view that shows it, so that it outlives the view.
    mc::CProtocolLog protocolLog(loop, state);
    protocolLog.WatchPages(*app.MainWindow());
    mc::MainWindowView view(*app.MainWindow(), boxes, state);
    view.SetProtocolLog(protocolLog);
    systemDialogs.SetOwner(&view);
    mc::ViewOnFirstShow netConfigView(netConfig, [&](mc::Window&) { return new mc::NetConfigView(netConfig, &view); });
    return app.Run();
}
