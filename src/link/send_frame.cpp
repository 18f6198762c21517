/*
 * Logs a page's outgoing bytes, then passes them to one transport.
 */
#include "link/send_frame.h"

#include "link/app_state.h"
#include "link/hex_log.h"
#include "platform/serial.h"

namespace mc {

void SendFrame(AppState& state, SentLog& sentLog, SerialChannel* serial, std::span<const std::uint8_t> bytes) {
    sentLog.Write(bytes);
    if (state.TcpMode()) {
        // Without a socket the bytes are dropped, not sent over serial.
        if (state.tcpSocket) state.tcpSocket->Send(bytes);
    } else if (serial) {
        serial->WriteBytes(bytes);
    }
}

}  // namespace mc
