#include "edid/edid_page.h"

#include "link/messages.h"

namespace mc {

const DialogTemplate& CEdidPage::EdidTemplate() {
    static const DialogTemplate t{149, "", 580, 261, {}};
    return t;
}

CEdidPage::CEdidPage(AppContext& ctx) : LinkedPage(ctx, WM_SOCKET_EDID) {}

}  // namespace mc
