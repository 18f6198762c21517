/*
 * Connects a page to the shared TCP socket and routes that page's socket message to OnTcpReadable,
 * which by default reads and discards.
 */
#include "app/linked_page.h"

#include <array>

#include "link/app_state.h"
#include "link/connect_device.h"
#include "platform/serial.h"

namespace mc {

LinkedPage::LinkedPage(AppContext& ctx, MessageId socketMessage)
    : Page(ctx.loop), ctx_(ctx), serial_(ctx.serialPorts.CreateChannel()), socketMessage_(socketMessage) {}

LinkedPage::~LinkedPage() { StopSerial(); }

void LinkedPage::StopSerial() {
    if (serial_) serial_->StopReader();
}

void LinkedPage::ConnectTcp() { ConnectDevice(ctx_.state, ctx_.network, *this, socketMessage_); }

void LinkedPage::OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) {
    // The socket is tested after the event is handled, because OnTcpReadable dereferences it
    // unchecked.
    if (msg == socketMessage_ && HandleSocketEvent(ctx_.state, wParam, lParam) && ctx_.state.tcpSocket) OnTcpReadable();
}

void LinkedPage::OnTcpReadable() {
    std::array<std::uint8_t, 1024> bytes;
    while (ctx_.state.tcpSocket->Receive(bytes) > 0) {
    }
}

}  // namespace mc
