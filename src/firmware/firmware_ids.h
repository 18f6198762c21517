#pragma once
// Control and timer ids of the FW Upgrade page. The numbers are fixed: the view, the tests
// and the page's tables refer to them.

namespace mc::firmware {

inline constexpr int kResourceId = 143;

// Shown controls. The resource gives the two groups and the label no ids of their own;
// these are the page's choice.
inline constexpr int kUpgradeGroup = 1220;
inline constexpr int kOpenLabel = 1221;
inline constexpr int kMessagesGroup = 1222;
inline constexpr int kFilePath = 1060;
inline constexpr int kOpenButton = 1101;
inline constexpr int kProgress = 1125;
inline constexpr int kUpgradeButton = 1103;
inline constexpr int kMessages = 1104;
inline constexpr int kMessagesClear = 1106;
inline constexpr int kStatusLine = 1176;

// Hidden from creation on: the byte logs, their groups and "Clear" (the cancel command), the
// disabled default button (the OK command) and a button without caption.
inline constexpr int kReceivedGroup = 1206;
inline constexpr int kReceivedLog = 1123;
inline constexpr int kSentGroup = 1207;
inline constexpr int kSentLog = 1124;
inline constexpr int kLogsClear = 2;
inline constexpr int kSentClear = 1;
inline constexpr int kSpareButton = 1005;

// Timers of the page (upgrade_timers.h says what each one does).
inline constexpr int kPrepareTimer = 1;
inline constexpr int kFirstBlockTimer = 2;
inline constexpr int kNextBlockTimer = 3;
inline constexpr int kFirstRebootTimer = 4;   // 4..10 query the rebooting device
inline constexpr int kLastRebootTimer = 10;
inline constexpr int kRebootGiveUpTimer = 11;
inline constexpr int kPart1StartRetry = 15;
inline constexpr int kPart1StartGiveUp = 16;
inline constexpr int kPart2StartRetry = 17;
inline constexpr int kPart2StartGiveUp = 18;
inline constexpr int kBlockRetry = 33;
inline constexpr int kBlockGiveUp = 34;
inline constexpr int kPrepare10Retry = 36;
inline constexpr int kPrepare10GiveUp = 37;
inline constexpr int kPrepare80Retry = 38;
inline constexpr int kPrepare80GiveUp = 39;
inline constexpr int kFirstBlockRetry = 40;
inline constexpr int kFirstBlockGiveUp = 41;
inline constexpr int kNoticeCloseTimer = 55;
inline constexpr int kLastDeviceTimer = 79;  // a standby report stops 1..79

}  // namespace mc::firmware
