#pragma once
// The program as its window runs it, assembled in one place for main() and the end-to-end
// tests alike: the application's style and font, the Qt loop, the system's sockets, serial
// ports, file chooser and message box, the program, its application object and its window,
// built while the font thread lists the fonts.

#include <QApplication>
#include <memory>

#include "app/matrix_app.h"
#include "link/system_serial_ports.h"
#include "platform/system_network.h"
#include "program/program.h"
#include "qt/font_preload.h"
#include "qt/program_window.h"
#include "qt/qt_event_loop.h"
#include "qt/qt_system_dialogs.h"

namespace mc {

// The style and font of the whole program, set on the application once it stands.
void DressApplication(QApplication& application);

class WindowedProgram {
public:
    WindowedProgram() = default;
    WindowedProgram(const WindowedProgram&) = delete;
    WindowedProgram& operator=(const WindowedProgram&) = delete;

    // The application object started and the window built, `fonts` listing the fonts
    // meanwhile; false when the sockets are not available.
    bool Open(FontPreload& fonts);

    QtEventLoop loop;
    SystemNetwork network{loop};
    SystemSerialPorts serialPorts;
    QtSystemDialogs systemDialogs;
    Program program{loop, network, serialPorts, &systemDialogs};
    CMatrixApp app{program.ctx, program.main};
    std::unique_ptr<ProgramWindow> window;  // once Open succeeded
};

}  // namespace mc
