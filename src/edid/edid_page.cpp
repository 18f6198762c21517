#include "edid/edid_page.h"

#include <array>

#include "link/app_state.h"
#include "link/connect_device.h"
#include "link/messages.h"
#include "platform/serial.h"

namespace mc {

const DialogTemplate& CEdidPage::EdidTemplate() {
    static const DialogTemplate t{149, "", 580, 261, {}};
    return t;
}

CEdidPage::CEdidPage(AppContext& ctx) : Page(ctx.loop), ctx_(ctx), serial_(ctx.serialPorts.CreateChannel()) {}

CEdidPage::~CEdidPage() { StopSerial(); }

void CEdidPage::StopSerial() {
    if (serial_) serial_->StopReader();
}

void CEdidPage::ConnectTcp() { ConnectDevice(ctx_.state, ctx_.network, *this, WM_SOCKET_EDID); }

void CEdidPage::OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_SOCKET_EDID || !HandleSocketEvent(ctx_.state, wParam, lParam) || !ctx_.state.tcpSocket) return;
    // No decoder yet: drop what arrived so the socket stops reporting it.
    std::array<std::uint8_t, 1024> bytes;
    while (ctx_.state.tcpSocket->Receive(bytes) > 0) {
    }
}

}  // namespace mc
