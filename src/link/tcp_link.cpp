#include "link/tcp_link.h"

#include "link/app_state.h"
#include "link/link_notes.h"
#include "platform/window.h"

namespace mc {

void ConnectDevice(AppState& state, Network& network, Window& page, MessageId socketMessage,
                   const std::optional<std::string>& matrixIpText) {
    if (state.tcpSocket) state.tcpSocket->Close();
    state.tcpSocket = network.CreateTcp();
    // Registered before Connect, so that the outcome has a window to go to.
    if (state.tcpSocket) state.tcpSocket->AsyncSelect(page, socketMessage, kTcpEventMask);
    if (matrixIpText) state.deviceIp = *matrixIpText;
    // The result of the call says nothing yet: the outcome comes as kSocketConnect.
    if (state.tcpSocket) state.tcpSocket->Connect(state.deviceIp, state.devicePort);
    // Runs even when no socket could be made, so the old connection's flag does not survive.
    state.tcpConnected = 0;
}

bool HandleSocketEvent(AppState& state, WPARAM socket, LPARAM event) {
    if (!state.tcpSocket || state.tcpSocket->Handle() != socket) return false;
    switch (LowWord(event)) {
        case kSocketConnect:
            if (HighWord(event) == 0) state.tcpConnected = 1;
            else NoteLink(true, AddressText(state.deviceIp, state.devicePort) + ": " + ErrorText(HighWord(event)));
            return false;
        case kSocketClose:
            state.tcpConnected = 0;
            return false;
        case kSocketRead:
            return true;
        default:
            return false;
    }
}

}  // namespace mc
