#pragma once
// The steps of the EDID operations, each with its reply timers and what a silent device
// means for it: the timer table of the page. Every step waits 5 s, is sent once more when
// it has a retry timer, and fails when its give-up timer fires.

#include <array>
#include <cstddef>

#include "app/exchange.h"
#include "edid/edid_ids.h"

namespace mc::edid {

enum class Step : std::size_t {
    Prepare,
    SettingCheck,
    OutputCheck,
    DefaultAll,
    SetModeAll,
    DefaultOne,
    SetModeOne,
    CopyAll,
    CopyOne,
    DownloadOne,
    DownloadAll,
    Packet,
};
inline constexpr std::size_t kStepCount = 12;

// How a step that got no answer ends.
enum class Failure {
    TimeOutNotice,           // "Time out!", busy cleared
    TimeOutNoticeStillBusy,  // "Time out!", busy left as it is
    OperationEnds,           // "Time out!" and the busy message, or only the busy message under "Please wait..."
};

struct StepRow {
    Step step;
    Exchange exchange;  // retry timer 0: the step is not repeated
    Failure failure;
};

inline constexpr int kStepMs = 5000;

constexpr Exchange Repeated(int retryTimer, int giveUpTimer) { return {retryTimer, giveUpTimer, kStepMs, kStepMs}; }
constexpr Exchange Once(int giveUpTimer) { return {0, giveUpTimer, 0, kStepMs}; }

inline constexpr std::array<StepRow, kStepCount> kSteps{{
    {Step::Prepare, Repeated(kPrepareRetryTimer, kPrepareGiveUpTimer), Failure::OperationEnds},
    {Step::SettingCheck, Repeated(kSettingCheckRetryTimer, kSettingCheckGiveUpTimer), Failure::TimeOutNotice},
    {Step::OutputCheck, Once(kOutputCheckTimer), Failure::TimeOutNoticeStillBusy},
    {Step::DefaultAll, Repeated(11, 12), Failure::OperationEnds},
    {Step::SetModeAll, Repeated(13, 14), Failure::OperationEnds},
    {Step::DefaultOne, Repeated(19, 20), Failure::OperationEnds},
    {Step::SetModeOne, Repeated(21, 22), Failure::OperationEnds},
    {Step::CopyAll, Repeated(23, 24), Failure::OperationEnds},
    {Step::CopyOne, Repeated(25, 26), Failure::OperationEnds},
    {Step::DownloadOne, Repeated(27, 28), Failure::OperationEnds},
    {Step::DownloadAll, Repeated(29, 30), Failure::OperationEnds},
    {Step::Packet, Once(kPacketResultTimer), Failure::OperationEnds},
}};

inline const StepRow& RowOf(Step step) { return kSteps[static_cast<std::size_t>(step)]; }

// The step whose retry or give-up timer is `timerId`, or null.
inline const StepRow* StepOfTimer(int timerId) {
    for (const StepRow& row : kSteps)
        if (row.exchange.retryTimer == timerId || row.exchange.giveUpTimer == timerId) return &row;
    return nullptr;
}

}  // namespace mc::edid
