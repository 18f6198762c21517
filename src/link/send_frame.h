#pragma once
// The send operation of a page: echo the bytes into the page's sent log, then hand them to
// the shared TCP socket (TCP mode) or to the page's own serial channel. The transport's
// result is not examined: bytes sent on a closed link are lost without a message, and the
// time-outs of the operation that sent them report it. Callers check the "connected" flags.

#include <cstdint>
#include <span>

namespace mc {

struct AppState;
class SerialChannel;
class SentLog;

// `serial` may be null (a page whose channel does not exist yet): serial bytes are dropped.
// Also used for the transfers that are not frames (EDID packet, firmware blocks).
void SendFrame(AppState& state, SentLog& sentLog, SerialChannel* serial, std::span<const std::uint8_t> bytes);

}  // namespace mc
