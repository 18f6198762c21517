// matrix-control: the matrix switcher control program on the Qt view.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/program_version.h"
#include "qt/windowed_program.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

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
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "matrix-control: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); "
                     "to run it without one, start it under Xvfb: xvfb-run -a matrix-control\n");
        return 2;
    }
    mc::FontPreload fonts;  // the font configuration loads while Qt connects to the display
    QApplication application(argc, argv);
    mc::DressApplication(application);
    mc::WindowedProgram windowed;
    if (!windowed.Open(fonts)) {
        std::fprintf(stderr, "matrix-control: sockets are not available\n");
        return 1;
    }
    return windowed.app.Run();
}
