#include "edid/edid_page.h"

#include "link/messages.h"

namespace mc {

namespace {
constexpr int kNoticeCloseTimer = 55;
}  // namespace

const DialogTemplate& CEdidPage::EdidTemplate() {
    static const DialogTemplate t{149, "", 580, 261, {}};
    return t;
}

CEdidPage::CEdidPage(AppContext& ctx) : DevicePage(ctx, WM_SOCKET_EDID, {}, kNoticeCloseTimer) {}

}  // namespace mc
