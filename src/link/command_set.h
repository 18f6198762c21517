#pragma once
// Every command the program and the switcher exchange, by group: bytes 2 and 3 of a frame.
// A reply repeats the group and command of what it answers, so one key names both. The
// pages' reply tables and the simulated switcher's command table are keyed by these.

#include <cstdint>

namespace mc {

struct CommandKey {
    std::uint8_t group = 0;
    std::uint8_t command = 0;
    friend constexpr auto operator<=>(const CommandKey&, const CommandKey&) = default;
};

namespace command {

// Group 01: what the device is and what is plugged in.
inline constexpr std::uint8_t kStatusGroup = 0x01;
inline constexpr CommandKey kDeviceType{kStatusGroup, 0x01};
inline constexpr CommandKey kMatrixSize{kStatusGroup, 0x02};
inline constexpr CommandKey kVersion{kStatusGroup, 0x03};
inline constexpr CommandKey kInputConnection{kStatusGroup, 0x04};
inline constexpr CommandKey kOutputConnection{kStatusGroup, 0x05};
inline constexpr CommandKey kIdentification{kStatusGroup, 0x06};
inline constexpr CommandKey kIrState{kStatusGroup, 0x0A};
inline constexpr CommandKey kBeepState{kStatusGroup, 0x0B};
inline constexpr CommandKey kEdidStatus{kStatusGroup, 0x0C};

// Group 02: routing.
inline constexpr std::uint8_t kRoutingGroup = 0x02;
inline constexpr CommandKey kRoutingQuery{kRoutingGroup, 0x01};
inline constexpr CommandKey kSwitch{kRoutingGroup, 0x03};

// Group 03: EDID.
inline constexpr std::uint8_t kEdidGroup = 0x03;
inline constexpr CommandKey kEdidSetModeAll{kEdidGroup, 0x01};
inline constexpr CommandKey kEdidSetModeOne{kEdidGroup, 0x02};
inline constexpr CommandKey kEdidCopyAll{kEdidGroup, 0x03};
inline constexpr CommandKey kEdidCopyOne{kEdidGroup, 0x04};
inline constexpr CommandKey kEdidDownloadAll{kEdidGroup, 0x06};
inline constexpr CommandKey kEdidDownloadOne{kEdidGroup, 0x07};
inline constexpr CommandKey kEdidPrepare{kEdidGroup, 0x08};
inline constexpr CommandKey kEdidDefaultAll{kEdidGroup, 0x09};
inline constexpr CommandKey kEdidDefaultOne{kEdidGroup, 0x0A};
inline constexpr CommandKey kEdidSettingCheck{kEdidGroup, 0x0B};

// Groups 05 and 06: the IR receiver and the key beep.
inline constexpr std::uint8_t kIrGroup = 0x05;
inline constexpr CommandKey kSetIr{kIrGroup, 0x01};
inline constexpr std::uint8_t kKeyBeepGroup = 0x06;
inline constexpr CommandKey kSetBeep{kKeyBeepGroup, 0x01};

// Group 20: firmware upgrade, one command per controller part.
inline constexpr std::uint8_t kFirmwareGroup = 0x20;
inline constexpr CommandKey kFirmwarePart1{kFirmwareGroup, 0x01};
inline constexpr CommandKey kFirmwarePart2{kFirmwareGroup, 0x02};
inline constexpr CommandKey kFirmwarePart3{kFirmwareGroup, 0x03};
inline constexpr CommandKey kFirmwarePart4{kFirmwareGroup, 0x04};

// Group 88: the device's own report that it is in standby and answers nothing else.
inline constexpr std::uint8_t kStandbyGroup = 0x88;
inline constexpr CommandKey kStandbyReport{kStandbyGroup, 0x88};

}  // namespace command
}  // namespace mc
