#include "qt/windowed_program.h"

#include "qt/group_frame_style.h"
#include "qt/view_units.h"

namespace mc {

void DressApplication(QApplication& application) {
    application.setStyle(new GroupFrameStyle);  // the application owns it
    // The views' font for the whole program: a line edit lays out its text in the
    // application's font before it takes its view's, and a second font would cost the start
    // a font engine of its own. Menus and system dialogs share the views' look.
    application.setFont(ViewFont(application.font()));
}

bool WindowedProgram::Open(FontPreload& fonts) {
    if (!app.InitInstance()) return false;
    fonts.ListFonts();  // while the window makes its first controls
    window = std::make_unique<ProgramWindow>(program, systemDialogs);
    fonts.Finish();  // done by now; the thread ends before the application may
    return true;
}

}  // namespace mc
