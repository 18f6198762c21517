#pragma once
// The one process-wide record through which the pages and the main window share the link,
// the serial settings, the device's address, the last search's device table, the notice
// and wait boxes' texts and flags and the page-selection flags. Touched on the
// user-interface thread only. One instance, created before the main window, handed to every
// window through AppContext. Flags that one page owns live on that page.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/socket.h"
#include "platform/types.h"

namespace mc {

enum class LinkMode : int { Serial = 0, Tcp = 1 };

// MAC texts of the devices found by the last search, indexed like the "Matrix  IP" list.
// The count is 8-bit and wraps, as the search stores it.
struct DeviceTable {
    std::array<std::string, 256> macs;
    std::uint8_t count = 0;

    // Stores `mac` at index `count` and advances the count (wrapping at 256).
    void Add(std::string mac) { macs[count++] = std::move(mac); }
    void Clear() {
        for (std::string& m : macs) m.clear();
        count = 0;
    }
};

// Pages shown by the main window (activePage).
inline constexpr std::uint8_t kPageGeneral = 1;
inline constexpr std::uint8_t kPageEdid = 2;
inline constexpr std::uint8_t kPageMatrix = 3;
inline constexpr std::uint8_t kPageFirmware = 4;

inline constexpr std::uint16_t kDevicePort = 8000;

struct AppState {
    // --- link and transport -------------------------------------------------------------
    LinkMode linkMode = LinkMode::Serial;
    std::unique_ptr<TcpSocket> tcpSocket;  // the one TCP socket to the device; null = none
    int tcpConnected = 0;                  // the asynchronous connect completed, peer not gone
    int tcpLinkUp = 0;                     // the General page confirmed the TCP connection
    std::string deviceIp;                  // dotted IPv4 (or IPv6) of the chosen device
    std::uint16_t devicePort = kDevicePort;  // its TCP port; another only from matrix-ctl
    int comPort = 0;                       // n of "COM%d"; 0 until the first Connect
    int comOpen = 0;                       // the General page opened the serial port
    std::unique_ptr<UdpSocket> discoverySocket;  // the search socket; null = not created
    std::string deviceMac;                 // MAC text of the chosen device
    DeviceTable deviceTable;

    // --- serial settings of the EDID, Matrix and FW Upgrade pages ---------------------------
    int serialBaud = 19200;
    char serialParity = 'N';
    int serialDataBits = 8;
    int serialStopBits = 1;   // 2 once one of those pages has resumed the link
    int serialEventMask = 3;  // received character (1) and event character (2)

    // --- notice and wait boxes (the dialogs themselves are DialogBoxes') -------------------
    std::string noticeText;
    int noticeShown = 0;
    std::string waitText;
    int waitShown = 0;
    std::uint8_t waitAnimPhase = 0;  // 1..3 of the animated progress texts

    // --- main window --------------------------------------------------------------------
    Rect mainClientRect;  // client area in screen coordinates; the notice centres on it

    // --- page selection ---------------------------------------------------------------------
    std::uint8_t activePage = kPageGeneral;
    int generalReentered = 0;
    int tcpStatusIgnored = 1;

    bool TcpMode() const { return linkMode == LinkMode::Tcp; }
};

}  // namespace mc
