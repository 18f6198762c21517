#include "matrix/matrix_page.h"

#include "link/messages.h"

namespace mc {

const DialogTemplate& CMatrixPage::MatrixTemplate() {
    static const DialogTemplate t{144, "", 580, 261, {}};
    return t;
}

CMatrixPage::CMatrixPage(AppContext& ctx) : LinkedPage(ctx, WM_SOCKET_MATRIX) {}

}  // namespace mc
