#pragma once
// The TCP link of the pages: the one connect procedure, what a page does with its socket's
// notifications, and the receive buffer that turns reads into 13-byte frames.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/command_frame.h"
#include "platform/socket.h"
#include "platform/types.h"

namespace mc {

struct AppState;
class Window;

// read, write, accept, connect and close: 0x3B.
inline constexpr int kTcpEventMask = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// Closes tcpSocket, makes a new one whose notifications reach `page` as `socketMessage`,
// starts the connect to devicePort (8000) of deviceIp and clears tcpConnected.
// `matrixIpText`, the text of the "Matrix  IP" list, is given only by the General page's
// Connect and Status: it becomes deviceIp first. The outcome arrives later as FD_CONNECT; callers check
// tcpConnected by a timer.
void ConnectDevice(AppState& state, Network& network, Window& page, MessageId socketMessage,
                   const std::optional<std::string>& matrixIpText = std::nullopt);

// A page's socket message: connect sets tcpConnected when it succeeded (a failure is noted
// with its reason), close clears it, write and accept are ignored. True for a read, which the page handles itself. Events of
// a socket that is no longer tcpSocket are ignored: a stale connect must not mark the new
// connection as up.
bool HandleSocketEvent(AppState& state, WPARAM socket, LPARAM event);

// A page's TCP receive state: what one read brings is appended as far as the 1024 bytes
// allow (the bytes that would overflow them are lost: the oldest hold the frame begun);
// once 13 bytes are held the first 13 are the frame and the buffer is emptied, whatever
// else it held. There is no search for the start bytes: the decoder checks them.
class TcpFrameBuffer {
public:
    static constexpr std::size_t kCapacity = 1024;
    // Told of each byte stored, with the count held once it is in.
    using StoredHook = std::function<void(std::uint8_t byte, std::size_t count)>;

    // Receives up to 1024 bytes from `socket`; the frame once 13 bytes are there.
    std::optional<CommandFrame> Receive(TcpSocket& socket, const StoredHook& stored = {});
    // Receives up to 1024 bytes from `socket` and keeps none of them.
    static void Discard(TcpSocket& socket);
    std::size_t Count() const { return count_; }

private:
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::size_t count_ = 0;
};

}  // namespace mc
