#pragma once
// The device status tables: the sixteen port lines and the queries of the status sequence
// with their timers. The wire protocol knows eight inputs and eight outputs; the product
// has four of each, so the lines of the others are hidden.

#include <array>
#include <cstdint>
#include <string>

#include "app/exchange.h"
#include "link/command_frame.h"
#include "platform/types.h"

namespace mc::general {

inline constexpr int kShownPorts = 4;

// The lines sit on one blue panel; their text is green for a connected port, red otherwise.
inline constexpr Color kStatusBack = Rgb(30, 144, 225);
inline constexpr Color kStatusPanelText = Rgb(255, 255, 255);
inline constexpr Color kConnectedText = Rgb(0, 255, 0);
inline constexpr Color kDisconnectedText = Rgb(255, 0, 0);

struct StatusLine {
    int port;          // 1-8
    bool output;
    int lineId;
    const char* name;  // the line's text before ": Connect" / ": Disconnect"
};

inline constexpr std::array<StatusLine, 16> kStatusLines = {{
    {1, false, 1188, "HDMI IN1"}, {2, false, 1189, "HDMI IN2"}, {3, false, 1190, "HDMI IN3"},
    {4, false, 1191, "HDMI IN4"}, {5, false, 1192, "HDMI IN5"}, {6, false, 1193, "HDMI IN6"},
    {7, false, 1194, "HDMI IN7"}, {8, false, 1195, "HDMI IN8"},
    {1, true, 1198, "HDMI OUTA"}, {2, true, 1199, "HDMI OUTB"}, {3, true, 1200, "HDMI OUTC"},
    {4, true, 1201, "HDMI OUTD"}, {5, true, 1202, "HDMI OUTE"}, {6, true, 1203, "HDMI OUTF"},
    {7, true, 1204, "HDMI OUTG"}, {8, true, 1205, "HDMI OUTH"},
}};

inline const StatusLine& LineOf(bool output, int port) { return kStatusLines[(output ? 8 : 0) + port - 1]; }

inline std::string LineText(const StatusLine& line, bool connected) {
    return std::string(line.name) + (connected ? ": Connect" : ": Disconnect");
}

inline constexpr int kQueryTimeoutMs = 5000;

// One query that waits for its reply: sent, retried once by its retry timer after 5 s,
// abandoned by its give-up timer (retry + 1) 5 s later.
struct StatusQuery {
    CommandKey key;
    std::uint8_t port;  // 0 for size and version
    Exchange exchange;
    bool IsPortQuery() const { return port != 0; }
    CommandFrame Frame() const { return BuildFrame(key, {.p1 = port}); }
    // A port's reply names the port in byte 4.
    AwaitedReply Awaited() const { return port != 0 ? AwaitedReply{key, &FrameBody::p1, port} : AwaitedReply{key}; }
};

constexpr Exchange QueryExchange(int retryTimer) {
    return {retryTimer, retryTimer + 1, kQueryTimeoutMs, kQueryTimeoutMs};
}

// Size, version, then input n and output n alternating: the row's retry timer is 3 + 2 * row,
// which gives input n the timers 4n+3/4n+4 and output n 4n+5/4n+6.
inline constexpr std::array<StatusQuery, 18> kStatusQueries = [] {
    std::array<StatusQuery, 18> rows{};
    rows[0] = {command::kMatrixSize, 0, QueryExchange(3)};
    rows[1] = {command::kVersion, 0, QueryExchange(5)};
    for (int n = 1; n <= 8; ++n) {
        const int row = 2 * n;
        rows[row] = {command::kInputConnection, static_cast<std::uint8_t>(n), QueryExchange(3 + 2 * row)};
        rows[row + 1] = {command::kOutputConnection, static_cast<std::uint8_t>(n), QueryExchange(5 + 2 * row)};
    }
    return rows;
}();

inline int PortQueryRow(bool output, int port) { return 2 * port + (output ? 1 : 0); }

// The sequence starts with input 1.
inline const StatusQuery& FirstPortQuery() { return kStatusQueries[PortQueryRow(false, 1)]; }

// The query whose retry or give-up timer this is, or null.
inline const StatusQuery* QueryOfTimer(int timerId) {
    if (timerId < 3 || timerId > 38) return nullptr;
    return &kStatusQueries[(timerId - 3) / 2];
}

// The query after the reply for this port, or null where the sequence ends (outputs D and H).
inline const StatusQuery* NextQuery(bool output, int port) {
    if (output && (port == 4 || port == 8)) return nullptr;
    return &kStatusQueries[PortQueryRow(output, port) + 1];
}

}  // namespace mc::general
