#include "app/matrix_app.h"

namespace mc {

CMatrixApp::CMatrixApp(AppContext& ctx, Page& general, Page& edid, Page& matrix, Page& firmware)
    : ctx_(ctx), general_(&general), edid_(&edid), matrix_(&matrix), firmware_(&firmware) {}

bool CMatrixApp::InitInstance() {
    if (main_) return true;
    // Without sockets the program has nothing to talk over: end before any window opens.
    socketCheck_ = ctx_.network.CreateTcp();
    if (!socketCheck_) return false;
    main_ = std::make_unique<CMainDlg>(ctx_, *general_, *edid_, *matrix_, *firmware_);
    main_->Open();
    return true;
}

int CMatrixApp::Run() {
    if (!main_) return 1;
    main_->Show();
    const int code = ctx_.loop.Run();
    main_->Hide();
    return code;
}

}  // namespace mc
