/*
 * Ties the program's log, system dialogs and link notes to the views for as long as this object
 * lives.
 */
#include "qt/program_window.h"

#include <cstdio>

#include "link/link_notes.h"
#include "qt/net_config_view.h"

namespace mc {

ProgramWindow::ProgramWindow(Program& program, QtSystemDialogs& systemDialogs)
    : systemDialogs_(systemDialogs),
      view_(program.main, program.boxes, program.state),
      netConfigView_(program.netConfig,
                     [this, &program](Window&) { return new NetConfigView(program.netConfig, &view_); }) {
    view_.SetProtocolLog(program.log);
    systemDialogs_.SetOwner(&view_);
    SetLinkNoteListener([&log = program.log](const LinkNote& note) {
        std::fprintf(stderr, "matrix-control: %s\n", note.text.c_str());
        log.Note(note.text);
    });
}

// Runs before the members are destroyed, so the system dialogs are not left with a destroyed
// owner.
ProgramWindow::~ProgramWindow() {
    SetLinkNoteListener(nullptr);
    systemDialogs_.SetOwner(nullptr);
}

}  // namespace mc
