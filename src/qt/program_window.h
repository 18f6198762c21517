#pragma once
// The program in its window: the main window's view showing the protocol log, the network
// dialog's view built when the dialog first opens, the file chooser and message box owned by
// the main window's view. Link notes go to the protocol log and to standard error. Built once
// the main window is open; the program outlives it.

#include "program/program.h"
#include "qt/main_window_view.h"
#include "qt/qt_system_dialogs.h"
#include "qt/view_on_first_show.h"

namespace mc {

class ProgramWindow {
public:
    ProgramWindow(Program& program, QtSystemDialogs& systemDialogs);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    MainWindowView& View() { return view_; }
    // The network dialog's view, or null before the dialog first opened.
    WindowView* NetConfigDialogView() const { return netConfigView_.View(); }

private:
    QtSystemDialogs& systemDialogs_;
    MainWindowView view_;
    ViewOnFirstShow netConfigView_;
};

}  // namespace mc
