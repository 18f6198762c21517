#include "firmware/firmware_page.h"

#include "link/messages.h"

namespace mc {

namespace {
constexpr int kNoticeCloseTimer = 55;
}  // namespace

const DialogTemplate& CFirmwarePage::FirmwareTemplate() {
    static const DialogTemplate t{143, "", 580, 261, {}};
    return t;
}

CFirmwarePage::CFirmwarePage(AppContext& ctx) : DevicePage(ctx, WM_SOCKET_FIRMWARE, {}, kNoticeCloseTimer) {}

}  // namespace mc
