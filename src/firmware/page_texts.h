#pragma once
// The FW Upgrade page's own texts, used exactly, beside the common notices.

#include <string_view>

#include "app/notices.h"

namespace mc::firmware {

inline constexpr const char* kUpgradeFailed = "Upgrade failed!";
inline constexpr const char* kPart1RefusedNotice = "Write to Part_1.1.0.0 failed!";
inline constexpr const char* kPart2RefusedBox = "Write to Part_2.1.0.0 failed";
inline constexpr const char* kImageTooLong = "Firmware file too long!";
inline constexpr const char* kImageUnreadable = "Open firmware file failed!";
inline constexpr const char* kImageTooShort = "Firmware file too short!";
inline constexpr const char* kNotAFile = "The firmware file is not a regular file!";
inline constexpr const char* kImageNotCarried = "The upgrade cannot carry this firmware file whole!";

// Lines of the Messages box.
inline constexpr const char* kWritePart1Failed = "Write to Part_1.1.0.0 failed\r\n";
inline constexpr const char* kWritePart2Failed = "Write to Part_2.1.0.0 failed\r\n";
inline constexpr const char* kUpgradingPart1Failed = "Upgrading Part_1.1.0.0 failed\r\n";
inline constexpr const char* kUpgradingPart2Failed = "Upgrading Part_2.1.0.0 failed\r\n";
inline constexpr const char* kUpgradingPart1 = "Upgrading Part_1.1.0.0...\r\n";
inline constexpr const char* kUpgradingPart2 = "Upgrading Part_2.1.0.0...\r\n";
inline constexpr const char* kRebooting = "System rebooting,Please wait...\r\n";
inline constexpr const char* kRebootOk = "System reboot ok\r\n";
inline constexpr const char* kPart1Complete = "Part_1.1.0.0 upgrading complete\r\n";
inline constexpr const char* kPart2Complete = "Part_2.1.0.0 upgrading complete\r\n";
inline constexpr const char* kUpgradeSucceeded = "Firmware upgrade Successfully\r\n";
// Before the reason an opened file is refused, and "\r\n" behind it.
inline constexpr std::string_view kNotCarriedLine = "Firmware file refused: ";

// The sent log gets only these.
inline constexpr const char* kSeparator = "\r\n";
inline constexpr const char* kSendData = "Send data:\r\n";

// The open-file dialog.
inline constexpr const char* kFileFilter = "Binary file(*.fw)|*.fw||";
// Written without a dot, unlike the ".fw" suffix the page tests on the chosen path.
inline constexpr const char* kDefaultExtension = "fw";
inline constexpr const char* kOpenTooltip = "Open";

}  // namespace mc::firmware
