#include "firmware/firmware_page.h"

#include "link/messages.h"

namespace mc {

const DialogTemplate& CFirmwarePage::FirmwareTemplate() {
    static const DialogTemplate t{143, "", 580, 261, {}};
    return t;
}

CFirmwarePage::CFirmwarePage(AppContext& ctx) : LinkedPage(ctx, WM_SOCKET_FIRMWARE) {}

}  // namespace mc
