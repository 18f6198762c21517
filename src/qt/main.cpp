// matrix-control: the matrix switcher control program on the Qt view.
#include <QApplication>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/matrix_app.h"
#include "link/system_serial_ports.h"
#include "platform/system_network.h"
#include "platform/program_version.h"
#include "program/program.h"
#include "qt/display_check.h"
#include "qt/font_preload.h"
#include "qt/group_frame_style.h"
#include "qt/program_window.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_system_dialogs.h"
#include "qt/view_units.h"

namespace {

constexpr char kHelp[] =
    "usage: matrix-control [--help | --version]\n\n"
    "The control program of a four-by-four HDMI matrix switcher, in a window: connect over a\n"
    "serial line (COM1 ... COM19, resolved by the port map) or TCP, route inputs to outputs,\n"
    "manage EDIDs, upgrade the firmware. The port map is $MATRIX_PORT_MAP, else\n"
    "$XDG_CONFIG_HOME/matrix-control/ports, else ~/.config/matrix-control/ports: symbolic links\n"
    "COM1 ... COM19 to devices. Which device a port opened, and why a link failed, is printed on\n"
    "standard error and shown in the protocol log (the program icon's menu).\n\n"
    "--help     this text\n"
    "--version  the program's version\n";

// --help and --version answer and end without opening a window; anything else is Qt's.
bool AnsweredFromTheCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help") std::fputs(kHelp, stdout);
        else if (word == "--version") std::printf("matrix-control %s\n", mc::kProgramVersion);
        else continue;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredFromTheCommandLine(argc, argv)) return 0;
    if (const std::string missing = mc::MissingDisplay(); !missing.empty()) {
        std::fprintf(stderr, "matrix-control: %s\n", missing.c_str());
        return 2;
    }
    mc::FontPreload fonts;  // the font configuration loads while Qt connects to the display
    QApplication application(argc, argv);
    application.setStyle(new mc::GroupFrameStyle);  // the application owns it
    // The views' font for the whole program: a line edit lays out its text in the
    // application's font before it takes its view's, and a second font would cost the start
    // a font engine of its own. Menus and system dialogs share the views' look.
    application.setFont(mc::ViewFont(application.font()));

    mc::QtEventLoop loop;
    mc::SystemNetwork network(loop);
    mc::SystemSerialPorts serialPorts;
    mc::QtSystemDialogs systemDialogs;
    mc::Program program(loop, network, serialPorts, &systemDialogs);
    mc::CMatrixApp app(program.ctx, program.main);
    if (!app.InitInstance()) {
        std::fprintf(stderr, "matrix-control: sockets are not available\n");
        return 1;
    }
    fonts.ListFonts();  // while the window makes its first controls
    mc::ProgramWindow window(program, systemDialogs);
    fonts.Finish();  // done by now; the thread ends before the application may
    return app.Run();
}
