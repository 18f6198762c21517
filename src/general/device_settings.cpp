// Device settings: the key beep and IR check boxes, which show what the device last
// acknowledged, and the factory reset sequence.

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/reset_steps.h"
#include "app/wait_frames.h"
#include "link/app_state.h"

namespace mc {

using namespace general;

namespace {

constexpr std::uint8_t kEnable = 0x0F;
constexpr std::uint8_t kDisable = 0xF0;
constexpr int kStepTimeoutMs = 5000;
constexpr const char* kResetVerb = "Setting";

CommandFrame StepFrame(const ResetStep& step) {
    const std::uint8_t* c = step.command;
    return BuildFrame(c[0], c[1], c[2], c[3], c[4]);
}

}  // namespace

void CGeneralPage::Toggle(int checkId) { CheckItem(checkId, IsChecked(checkId) ? BST_UNCHECKED : BST_CHECKED); }

bool CGeneralPage::LinkUsable() {
    if (state_.TcpMode() ? state_.tcpConnected == 1 : state_.comOpen == 1) return true;
    ShowTimedNotice(state_.TcpMode() ? "Connect to Matrix failed!" : "Open COM failed!", 1500);
    return false;
}

void CGeneralPage::RequestBeep() { RequestSetting(kBeepCheck, kGroupKeyBeep); }

void CGeneralPage::RequestIr() { RequestSetting(kIrCheck, kGroupIr); }

// The click has flipped the box already; it goes back and waits for the device's word.
void CGeneralPage::RequestSetting(int checkId, std::uint8_t group) {
    Toggle(checkId);
    if (!LinkUsable()) return;
    Send(BuildFrame(group, 0x01, IsChecked(checkId) ? kDisable : kEnable));
}

void CGeneralPage::StartFactoryReset() {
    if (!LinkUsable()) return;
    resetRunning = 1;
    const ResetStep& first = StepNumber(1);
    Send(StepFrame(first));
    SetTimer(first.retryTimer, kStepTimeoutMs);
    state_.waitText = FullWaitText(kResetVerb);
    SetTimer(kResetAnimTimer, 500);
    boxes_.ShowWait();
}

// An acknowledged step: its timers stop and the next step goes out, or the reset ends.
void CGeneralPage::ResetStepDone(int number) {
    const ResetStep& step = StepNumber(number);
    KillTimer(step.retryTimer);
    KillTimer(step.GiveUpTimer());
    if (step.next != 0) {
        const ResetStep& next = StepNumber(step.next);
        Send(StepFrame(next));
        SetTimer(next.retryTimer, kStepTimeoutMs);
        return;
    }
    resetRunning = 0;
    KillTimer(kResetAnimTimer);
    boxes_.CloseWait();
    ShowTimedNotice("Set successfully!", 1500);
    // The last step switched the beep on.
    CheckItem(kBeepCheck, BST_CHECKED);
}

void CGeneralPage::OnResetTimer(int timerId) {
    const ResetStep& step = StepNumber(StepOfTimer(timerId));
    KillTimer(timerId);
    if (timerId == step.retryTimer) {
        Send(StepFrame(step));
        SetTimer(step.GiveUpTimer(), kStepTimeoutMs);
        return;
    }
    resetRunning = 0;
    KillTimer(kResetAnimTimer);
    boxes_.CloseWait();
    ShowTimedNotice("Time out!", 1000);
}

void CGeneralPage::OnResetAnimation(int) { boxes_.SetWaitText(NextWaitText(state_, kResetVerb)); }

}  // namespace mc
