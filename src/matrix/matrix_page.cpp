#include "matrix/matrix_page.h"

#include "link/messages.h"

namespace mc {

namespace {
constexpr int kNoticeCloseTimer = 59;
}  // namespace

const DialogTemplate& CMatrixPage::MatrixTemplate() {
    static const DialogTemplate t{144, "", 580, 261, {}};
    return t;
}

CMatrixPage::CMatrixPage(AppContext& ctx) : DevicePage(ctx, WM_SOCKET_MATRIX, {}, kNoticeCloseTimer) {}

}  // namespace mc
