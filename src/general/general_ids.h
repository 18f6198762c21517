#pragma once
// Control and timer ids of the General page. The numbers are fixed: the view, the tests
// and the main window refer to them.

namespace mc::general {

inline constexpr int kResourceId = 145;

// Connection panel.
inline constexpr int kModeGroup = 1019;
inline constexpr int kSerialModeRadio = 1013;
inline constexpr int kTcpModeRadio = 1014;
inline constexpr int kSerialGroup = 1020;
inline constexpr int kPortLabel = 1022;
inline constexpr int kPortList = 1015;
inline constexpr int kSerialConnect = 1126;
inline constexpr int kSerialIcon = 1127;
inline constexpr int kTcpGroup = 1021;
inline constexpr int kIpLabel = 1177;
inline constexpr int kIpList = 1016;
inline constexpr int kSearch = 1017;
inline constexpr int kConfig = 1018;
inline constexpr int kTcpConnect = 1132;
inline constexpr int kTcpIcon = 1128;

// Byte logs (hidden) and their "Clear" button, which carries the dialog's OK command.
inline constexpr int kReceivedLog = 1044;
inline constexpr int kReceivedGroup = 1206;
inline constexpr int kSentLog = 1045;
inline constexpr int kSentGroup = 1207;
inline constexpr int kLogClear = 1;

// Controls of the template without function.
inline constexpr int kSpareButton = 1011;
inline constexpr int kSpareConnect = 1023;
inline constexpr int kSpareList = 1047;

// Device information.
inline constexpr int kInfoGroup = 1209;
inline constexpr int kStatusBackground = 1217;
inline constexpr int kFirstInputLine = 1188;   // inputs 1-8: 1188-1195
inline constexpr int kFirstOutputLine = 1198;  // outputs A-H: 1198-1205
inline constexpr int kStatus = 1025;
inline constexpr int kStatusHidden = 1180;     // push-like twin of Status
inline constexpr int kStatusClear = 1046;
inline constexpr int kDeviceField = 1026;
inline constexpr int kVersionField = 1027;
inline constexpr int kDeviceLabel = 1212;
inline constexpr int kVersionLabel = 1213;

// Device settings.
inline constexpr int kBeepGroup = 1210;
inline constexpr int kBeepCheck = 1183;
inline constexpr int kIrCheck = 1182;
inline constexpr int kResetGroup = 1211;
inline constexpr int kFactoryReset = 1050;

// Timers of the page.
inline constexpr int kSizeRetryTimer = 3;        // 3..38: query retries (odd) and give-ups (even)
inline constexpr int kLastQueryTimer = 38;
inline constexpr int kStatusConnectTimer = 45;   // TCP Status: connect check
inline constexpr int kStatusFirstQueryTimer = 46;
inline constexpr int kConnectCheckTimer = 47;    // TCP Connect button: connect check
inline constexpr int kNoticeCloseTimer = 55;
inline constexpr int kStatusAnimTimer = 60;
inline constexpr int kPortListTimer = 66;
inline constexpr int kSerialFirstQueryTimer = 91;
inline constexpr int kResetAnimTimer = 100;
inline constexpr int kFirstResetTimer = 101;     // 101..122: reset step retries and give-ups
inline constexpr int kLastResetTimer = 122;

}  // namespace mc::general
