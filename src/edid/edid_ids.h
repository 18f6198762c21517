#pragma once
// Control and timer ids of the EDID page. The numbers are fixed: the view, the tests and
// the main window refer to them.

namespace mc::edid {

inline constexpr int kResourceId = 149;

// "Manual Mode": the Set, Copy and Download rows.
inline constexpr int kManualGroup = 1086;
inline constexpr int kSetLabel = 1087;
inline constexpr int kModeList = 1080;
inline constexpr int kSetInputList = 1081;
inline constexpr int kSetButton = 1082;
inline constexpr int kCopyLabel = 1088;
inline constexpr int kCopyOutputList = 1083;
inline constexpr int kCopyInputList = 1084;
inline constexpr int kCopyButton = 1085;
inline constexpr int kDownloadLabel = 1089;
inline constexpr int kOpenButton = 1090;
inline constexpr int kPathEdit = 1098;
inline constexpr int kDownloadInputList = 1099;
inline constexpr int kDownloadButton = 1091;
inline constexpr int kFirstToLabel = 1095;  // 1095..1097: the "to" of each row

// "Input EDID List" (hidden): one status line per input.
inline constexpr int kStatusGroup = 1092;
inline constexpr int kFirstStatusLabel = 1100;  // "IN1:".."IN8:" 1100..1107
inline constexpr int kFirstStatusLine = 1110;   // 1110..1117
inline constexpr int kStatusButton = 1093;
inline constexpr int kFirstSeparator = 1118;    // 1118, 1119

// Byte logs (hidden).
inline constexpr int kReceivedLog = 1044;
inline constexpr int kReceivedGroup = 1206;
inline constexpr int kSentLog = 1045;
inline constexpr int kSentGroup = 1207;

// Timers of the page.
inline constexpr int kPacketSendTimer = 2;
// The download packet goes this long after its data header.
inline constexpr int kPacketDelayMs = 200;
inline constexpr int kPacketResultTimer = 3;
inline constexpr int kPrepareRetryTimer = 5;
inline constexpr int kPrepareGiveUpTimer = 6;
inline constexpr int kNoticeCloseTimer = 55;
inline constexpr int kOutputCheckTimer = 58;
inline constexpr int kWaitAnimTimer = 60;
inline constexpr int kSettingCheckRetryTimer = 86;
inline constexpr int kSettingCheckGiveUpTimer = 87;
// Standby stops every timer from 1 to this one; the Setting check's keep running.
inline constexpr int kLastStandbyTimer = 79;

}  // namespace mc::edid
