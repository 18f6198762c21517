#pragma once
// Start-up: checks that sockets work, opens the main window and runs the loop until the
// main window closes. The pages, links and the view are composed by the caller.

#include <memory>

#include "app/main_dlg.h"

namespace mc {

class CMatrixApp {
public:
    CMatrixApp(AppContext& ctx, CMainDlg& main);

    // False (and no window opened) when no TCP socket can be created. Otherwise the main
    // window is open and MainWindow() may be given to the view.
    bool InitInstance();
    CMainDlg* MainWindow() { return socketCheck_ ? &main_ : nullptr; }

    // Shows the main window and runs the loop until it closes; its exit code, or 1 when
    // InitInstance failed or was not run.
    int Run();

private:
    AppContext& ctx_;
    CMainDlg& main_;
    std::unique_ptr<TcpSocket> socketCheck_;  // kept, not used
};

}  // namespace mc
