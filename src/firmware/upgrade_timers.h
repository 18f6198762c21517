#pragma once
// How long each of the upgrade's waits lasts. The timer ids are in firmware_ids.h; what each
// timer does on expiry is the table of upgrade_timers.cpp.

namespace mc::firmware {

inline constexpr int kPrepareDelayMs = 200;     // timer 1: start accepted -> prepare 0x80
inline constexpr int kFirstBlockDelayMs = 200;  // timer 2: a part's first data command -> its block
inline constexpr int kNextBlockDelayMs = 100;   // timer 3: a later data command -> its block
inline constexpr int kRebootQueryMs = 3000;     // timers 4..11: the reboot wait, query by query
inline constexpr int kStartWaitMs = 3000;       // timers 15..18
inline constexpr int kBlockWaitMs = 7000;       // timers 33, 40, 41
inline constexpr int kBlockGiveUpMs = 8000;     // timer 34
inline constexpr int kPrepare10WaitMs = 4000;   // timers 36, 37
inline constexpr int kPrepare80WaitMs = 3000;   // timers 38, 39

}  // namespace mc::firmware
