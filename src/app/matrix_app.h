#pragma once
// Start-up: checks that sockets work, opens the main window and runs the loop until the
// main window closes. The pages, links and the view are composed by the caller.

#include <memory>

#include "app/main_dlg.h"

namespace mc {

class CMatrixApp {
public:
    CMatrixApp(AppContext& ctx, Page& general, Page& edid, Page& matrix, Page& firmware);

    // False (and no window) when no TCP socket can be created. Otherwise the main window is
    // open and MainWindow() may be given to the view.
    bool InitInstance();
    CMainDlg* MainWindow() { return main_.get(); }

    // Shows the main window and runs the loop until it closes; its exit code, or 1 when
    // InitInstance failed or was not run.
    int Run();

private:
    AppContext& ctx_;
    Page *general_, *edid_, *matrix_, *firmware_;
    std::unique_ptr<TcpSocket> socketCheck_;  // kept, not used
    std::unique_ptr<CMainDlg> main_;
};

}  // namespace mc
