#pragma once
// Control and timer ids of the Matrix page. The numbers are fixed: the view, the tests and
// the page's tables refer to them.

namespace mc::matrix {

inline constexpr int kResourceId = 144;

inline constexpr int kOutputCount = 8;  // outputs A-H, 1-8 on the wire
inline constexpr int kInputCount = 8;
inline constexpr int kShownPorts = 4;   // the 4x4 layout shows outputs A-D and inputs 1-4

// Byte logs (hidden), their group boxes and clear buttons; "Clear" carries the OK command.
inline constexpr int kReceivedGroup = 1206;
inline constexpr int kReceivedLog = 1060;
inline constexpr int kSentGroup = 1207;
inline constexpr int kSentLog = 1061;
inline constexpr int kClearReceived = 1079;
inline constexpr int kLogClear = 1;

// Timers of the page.
inline constexpr int kFirstSwitchTimer = 1;     // 1..16: output k's switch uses 2k-1 and 2k
inline constexpr int kLastSwitchTimer = 16;
inline constexpr int kFirstQueryTimer = 18;     // 18..33: output k's query uses 16+2k and 17+2k
inline constexpr int kLastQueryTimer = 33;
inline constexpr int kNoticeCloseTimer = 59;
inline constexpr int kWaitAnimTimer = 60;
inline constexpr int kLastDeviceTimer = 79;     // a standby report stops 1..79

}  // namespace mc::matrix
