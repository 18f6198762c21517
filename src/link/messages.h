#pragma once
// The program's own window messages. The numbers are fixed: the serial reader, the socket
// layer and the pages agree on them.

#include "platform/types.h"

namespace mc {

// Serial reader -> owning page (sent synchronously; lParam = port number).
inline constexpr MessageId WM_SERIAL_BREAK = kFirstUserMessage + 0x01;       // 0x401
inline constexpr MessageId WM_SERIAL_CTS = kFirstUserMessage + 0x02;         // 0x402
inline constexpr MessageId WM_SERIAL_LINE_ERROR = kFirstUserMessage + 0x04;  // 0x404
inline constexpr MessageId WM_SERIAL_RING = kFirstUserMessage + 0x05;        // 0x405
inline constexpr MessageId WM_SERIAL_RXCHAR = kFirstUserMessage + 0x07;      // 0x407, wParam = byte
inline constexpr MessageId WM_SERIAL_EVENTCHAR = kFirstUserMessage + 0x08;   // 0x408

// Socket layer -> page (wParam = socket, lParam = event | error << 16).
inline constexpr MessageId WM_SOCKET_GENERAL = kFirstUserMessage + 0x14;   // 0x414
inline constexpr MessageId WM_DISCOVERY_READ = kFirstUserMessage + 0x15;   // 0x415
inline constexpr MessageId WM_SOCKET_MATRIX = kFirstUserMessage + 0x16;    // 0x416
inline constexpr MessageId WM_SOCKET_EDID = kFirstUserMessage + 0x17;      // 0x417
inline constexpr MessageId WM_SOCKET_FIRMWARE = kFirstUserMessage + 0x18;  // 0x418
inline constexpr MessageId WM_NETCONFIG_READ = kFirstUserMessage + 0x1C;   // 0x41C

// Pages and dialogs -> main window (posted).
inline constexpr MessageId WM_PAGE_BUSY = kFirstUserMessage + 0x19;         // 0x419, wParam 1 busy / 0 idle
inline constexpr MessageId WM_MAIN_REQUEST = kFirstUserMessage + 0x1D;      // 0x41D, wParam 1 or 3
inline constexpr MessageId WM_NETCONFIG_NOTIFY = kFirstUserMessage + 0x1E;  // 0x41E, wParam 1 or 2

// WM_MAIN_REQUEST values.
inline constexpr WPARAM kRequestOpenConfigDialog = 1;
inline constexpr WPARAM kRequestSerialFailed = 3;

// Serial event bits of an event mask.
inline constexpr int kCommRxChar = 0x01;
inline constexpr int kCommRxFlag = 0x02;  // the event character arrived
inline constexpr int kCommCts = 0x08;
inline constexpr int kCommBreak = 0x40;
inline constexpr int kCommError = 0x80;
inline constexpr int kCommRing = 0x100;

}  // namespace mc
