// Device settings: the key beep and IR check boxes, which show what the device last
// acknowledged, and the factory reset sequence.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/reset_steps.h"
#include "link/app_state.h"

namespace mc {

using namespace general;

namespace {

constexpr std::uint8_t kEnable = 0x0F;
constexpr std::uint8_t kDisable = 0xF0;
constexpr WaitAnimation kResetWait{kResetAnimTimer, "Setting"};

}  // namespace

void CGeneralPage::Toggle(int checkId) { CheckItem(checkId, IsChecked(checkId) ? kUnchecked : kChecked); }

bool CGeneralPage::LinkUsable() {
    if (state_.TcpMode() ? state_.tcpConnected == 1 : state_.comOpen == 1) return true;
    ShowTimedNotice(state_.TcpMode() ? kConnectFailed : kOpenComFailed, kNoticeMs);
    return false;
}

void CGeneralPage::RequestBeep() { RequestSetting(kBeepCheck, command::kSetBeep); }

void CGeneralPage::RequestIr() { RequestSetting(kIrCheck, command::kSetIr); }

// The click has flipped the box already; it goes back and waits for the device's word. The
// box then shows the state asked for, once, however often the word comes.
void CGeneralPage::RequestSetting(int checkId, CommandKey setCommand) {
    Toggle(checkId);
    if (!LinkUsable()) return;
    const bool wanted = !IsChecked(checkId);
    RequestedSetting(checkId) = wanted;
    Await({setCommand});
    Send(BuildFrame(setCommand, {.p1 = wanted ? kEnable : kDisable}));
}

bool& CGeneralPage::RequestedSetting(int checkId) { return requestedSetting_[checkId == kBeepCheck ? 0 : 1]; }

void CGeneralPage::SettingAcknowledged(int checkId, CommandKey setCommand, const Reply& reply) {
    if (reply.body.p3 != 0) return;
    StopAwaiting(setCommand);
    CheckItem(checkId, RequestedSetting(checkId) ? kChecked : kUnchecked);
    if (checkId == kBeepCheck) beepStateKnown_ = true;
}

void CGeneralPage::AskState(CommandKey query) {
    if (query == command::kBeepState) beepStateKnown_ = false;
    Await({query});
    Send(BuildFrame(query));
}

void CGeneralPage::StartFactoryReset() {
    if (!LinkUsable()) return;
    resetRunning = 1;
    const ResetStep& first = StepNumber(1);
    Ask(first.Frame(), first.StepExchange(), first.Awaited());
    StartWaitAnimation(kResetWait);
    boxes_.ShowWait();
}

// An acknowledged step: its timers stop and the next step goes out, or the reset ends.
void CGeneralPage::ResetStepDone(int number) {
    const ResetStep& step = StepNumber(number);
    StopAsking(step.StepExchange());
    if (step.next != 0) {
        const ResetStep& next = StepNumber(step.next);
        Ask(next.Frame(), next.StepExchange(), next.Awaited());
        return;
    }
    resetRunning = 0;
    EndWait(kResetWait);
    ShowTimedNotice("Set successfully!", kNoticeMs);
    // The last step switched the beep on.
    CheckItem(kBeepCheck, kChecked);
}

void CGeneralPage::OnResetTimer(int timerId) {
    const ResetStep& step = StepNumber(StepOfTimer(timerId));
    if (OnExchangeTimer(timerId, step.Frame(), step.StepExchange()) == ExchangeStep::Resent) return;
    resetRunning = 0;
    EndWait(kResetWait);
    ShowTimedNotice(kTimeOut, 1000);
}

void CGeneralPage::OnResetAnimation(int) { NextWaitFrame(kResetWait); }

}  // namespace mc
