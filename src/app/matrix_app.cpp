#include "app/matrix_app.h"

namespace mc {

CMatrixApp::CMatrixApp(AppContext& ctx, CMainDlg& main) : ctx_(ctx), main_(main) {}

bool CMatrixApp::InitInstance() {
    if (socketCheck_) return true;
    // Without sockets the program has nothing to talk over: end before any window opens.
    socketCheck_ = ctx_.network.CreateTcp();
    if (!socketCheck_) return false;
    main_.Open();
    return true;
}

int CMatrixApp::Run() {
    if (!socketCheck_) return 1;
    main_.Show();
    const int code = ctx_.loop.Run();
    main_.Hide();
    return code;
}

}  // namespace mc
