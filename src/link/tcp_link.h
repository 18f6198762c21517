#pragma once
// The TCP link of the pages: the one connect procedure and what a page does with its
// socket's notifications.

#include <optional>
#include <string>

#include "platform/socket.h"
#include "platform/types.h"

namespace mc {

struct AppState;
class Window;

// read, write, accept, connect and close: 0x3B.
inline constexpr int kTcpEventMask = kSocketRead | kSocketWrite | kSocketAccept | kSocketConnect | kSocketClose;

// Closes tcpSocket, makes a new one whose notifications reach `page` as `socketMessage`,
// starts the connect to devicePort (8000) of deviceIp and clears tcpConnected.
// `matrixIpText`, the text of the "Matrix  IP" list, is given only by the General page's
// Connect and Status: it becomes deviceIp first. The outcome arrives later as kSocketConnect; callers check
// tcpConnected by a timer.
void ConnectDevice(AppState& state, Network& network, Window& page, MessageId socketMessage,
                   const std::optional<std::string>& matrixIpText = std::nullopt);

// A page's socket message: connect sets tcpConnected when it succeeded (a failure is noted
// with its reason), close clears it, write and accept are ignored. True for a read, which the page handles itself. Events of
// a socket that is no longer tcpSocket are ignored: a stale connect must not mark the new
// connection as up.
bool HandleSocketEvent(AppState& state, WPARAM socket, LPARAM event);

}  // namespace mc
