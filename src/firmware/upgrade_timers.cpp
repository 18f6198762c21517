// The page's timers as one table. Every timer is used one-shot: the handler stops it first.
// A row either sends something and starts the next timer of its wait, or gives up with its
// Messages line.

#include "firmware/firmware_ids.h"
#include "firmware/firmware_page.h"
#include "firmware/upgrade_timers.h"

namespace mc {

using namespace firmware;

// A row with a step uses nextTimer and nextMs; only a row without one has its failLine read.
struct CFirmwarePage::TimerRow {
    int id;
    void (CFirmwarePage::*step)();  // null for a give-up
    int nextTimer;
    int nextMs;
    FailLine failLine;
};

// Looks the expired timer up by id and runs its row. No row checks upgradeRunning, so a step runs
// whenever its timer fires; Refused and EnterStandby therefore stop the timers through
// StopDeviceTimers.
void CFirmwarePage::OnTimer(int timerId) {
    using F = FailLine;
    using P = CFirmwarePage;
    // Each chain ends in a give-up row, so a silent device cannot hold the upgrade. A block, for
    // example, goes out on kNextBlockTimer, is repeated once on kBlockRetry and is given up on
    // kBlockGiveUp. Rows 4 to 9 each repeat the reboot query and hand over to the next id.
    static constexpr TimerRow kTimers[] = {
        {kPrepareTimer, &P::SendPrepare80WithSeparator, kPrepare80Retry, kPrepare80WaitMs, F::None},
        {kFirstBlockTimer, &P::SendDataBlock, kFirstBlockRetry, kBlockWaitMs, F::None},
        {kNextBlockTimer, &P::SendDataBlock, kBlockRetry, kBlockWaitMs, F::None},
        {4, &P::QueryRebootingDevice, 5, kRebootQueryMs, F::None},
        {5, &P::QueryRebootingDevice, 6, kRebootQueryMs, F::None},
        {6, &P::QueryRebootingDevice, 7, kRebootQueryMs, F::None},
        {7, &P::QueryRebootingDevice, 8, kRebootQueryMs, F::None},
        {8, &P::QueryRebootingDevice, 9, kRebootQueryMs, F::None},
        {9, &P::QueryRebootingDevice, 10, kRebootQueryMs, F::None},
        {kLastRebootTimer, &P::QueryRebootingDevice, kRebootGiveUpTimer, kRebootQueryMs, F::None},
        {kRebootGiveUpTimer, nullptr, 0, 0, F::WritePart1},
        {kPart1StartRetry, &P::ResendStartFrame, kPart1StartGiveUp, kStartWaitMs, F::None},
        {kPart1StartGiveUp, nullptr, 0, 0, F::WritePart1},
        {kPart2StartRetry, &P::ResendStartFrame, kPart2StartGiveUp, kStartWaitMs, F::None},
        {kPart2StartGiveUp, nullptr, 0, 0, F::UpgradingPart2},
        {kBlockRetry, &P::ResendBlock, kBlockGiveUp, kBlockGiveUpMs, F::None},
        {kBlockGiveUp, nullptr, 0, 0, F::ByPart},
        {kPrepare10Retry, &P::SendPrepare10, kPrepare10GiveUp, kPrepare10WaitMs, F::None},
        {kPrepare10GiveUp, nullptr, 0, 0, F::WritePart1},
        {kPrepare80Retry, &P::SendPrepare80WithSeparator, kPrepare80GiveUp, kPrepare80WaitMs, F::None},
        {kPrepare80GiveUp, nullptr, 0, 0, F::WritePart1},
        {kFirstBlockRetry, &P::ResendFirstBlock, kFirstBlockGiveUp, kBlockWaitMs, F::None},
        {kFirstBlockGiveUp, nullptr, 0, 0, F::ByPart},
    };
    if (timerId == kNoticeCloseTimer) return CloseTimedNotice(timerId);
    // An id without a row is stopped here too and then has no further effect.
    KillTimer(timerId);
    for (const TimerRow& row : kTimers) {
        if (row.id != timerId) continue;
        if (!row.step) return TimedOut(row.failLine);
        (this->*row.step)();
        // Started after the step, so the wait for the reply begins once the frame has been handed
        // over for sending.
        SetTimer(row.nextTimer, row.nextMs);
        return;
    }
}

}  // namespace mc
