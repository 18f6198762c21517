#include "app/notices.h"
#include "matrix/matrix_page.h"

#include "app/dialog_boxes.h"
#include "app/icons.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "matrix/matrix_template.h"
#include "matrix/output_table.h"
#include "matrix/page_texts.h"
#include "platform/serial.h"

namespace mc {

using namespace matrix;

namespace {

constexpr Color kSegmentGreen = Rgb(0, 255, 0);
constexpr Color kDisplayBlack = Rgb(0, 0, 0);

}  // namespace

CommandFrame CMatrixPage::SwitchFrame(int input, int output) {
    return BuildFrame(command::kSwitch, {.p1 = static_cast<std::uint8_t>(input), .p3 = static_cast<std::uint8_t>(output)});
}

CMatrixPage::CMatrixPage(AppContext& ctx)
    : DevicePage(ctx, WM_SOCKET_MATRIX, {kReceivedLog, kSentLog}, kNoticeCloseTimer) {}

const DialogTemplate& CMatrixPage::PageTemplate() const { return MatrixPageTemplate(); }

int CMatrixPage::CurrentInput(int k) const {
    return k >= 1 && k <= kOutputCount ? currentInput[static_cast<std::size_t>(k - 1)] : 0;
}

// For k = 0 the cast index becomes huge, so at() throws std::out_of_range instead of reading
// outside the array.
const CSegmentDisplay& CMatrixPage::Display(int k) const { return displays_.at(static_cast<std::size_t>(k - 1)); }

// Page opening. The template already holds the 4x4 layout: outputs E-H, inputs 5-8 and the
// logs hidden, the previous/next pairs of A-D where inputs 6 and 7 would be.
void CMatrixPage::OnCreate() {
    for (const OutputRow& out : kOutputs) {
        const std::size_t i = static_cast<std::size_t>(out.number - 1);
        previousButtons_[i].SubclassDlgItem(out.previous, *this);
        previousButtons_[i].SetIcons(kIconArrowPrevious);
        previousButtons_[i].SetTooltip(kPreviousTooltip);
        nextButtons_[i].SubclassDlgItem(out.next, *this);
        nextButtons_[i].SetIcons(kIconArrowNext);
        nextButtons_[i].SetTooltip(kNextTooltip);
        displays_[i].SubclassDlgItem(out.display, *this);
        displays_[i].SetColors(kSegmentGreen, kDisplayBlack);
        // Matches the initial 1 in currentInput, so display and step origin agree until the device
        // reports otherwise.
        displays_[i].SetText("1");
    }
    if (!state_.TcpMode() && state_.comPort != 0) OpenSharedSerial();
}

// --- commands ---------------------------------------------------------------------------------

void CMatrixPage::OnCommand(int controlId, int code) {
    if (code != kButtonClicked) return;
    if (controlId == kClearReceived || controlId == kLogClear) {
        ClearLogs(controlId == kLogClear);
        return;
    }
    for (const OutputRow& out : kOutputs) {
        if (controlId == out.previous) return OnStep(out, -1);
        if (controlId == out.next) return OnStep(out, +1);
        for (int n = 1; n <= kInputCount; ++n)
            if (controlId == out.inputs[static_cast<std::size_t>(n - 1)]) return OnInputButton(out, n);
    }
}

// The click has flipped the button already; it goes back, since only the device's word
// checks an input (MarkInput).
void CMatrixPage::OnInputButton(const OutputRow& out, int input) {
    const int id = out.inputs[static_cast<std::size_t>(input - 1)];
    CheckItem(id, IsChecked(id) ? kUnchecked : kChecked);
    RequestSwitch(out, input);
}

// The step wraps within inputs 1-4, whatever the output.
void CMatrixPage::OnStep(const OutputRow& out, int direction) {
    const int c = CurrentInput(out.number);
    // From 4, next gives 1; from 1, previous gives 4. An input above 4, which a TCP reply can
    // report, goes to 1 on next but only one down on previous: 7 gives 6.
    const int input = direction > 0 ? (c >= kShownPorts ? 1 : c + 1) : (c <= 1 ? kShownPorts : c - 1);
    RequestSwitch(out, input);
}

bool CMatrixPage::LinkOpen() {
    if (state_.TcpMode() ? state_.tcpLinkUp == 1 : serialChannel && serialChannel->IsOpen()) return true;
    ShowTimedNotice(state_.TcpMode() ? kConnectFailed : kOpenComFailed, kNoticeMs);
    return false;
}

void CMatrixPage::RequestSwitch(const OutputRow& out, int input) {
    if (matrixBusy == 1 || !LinkOpen()) return;
    matrixBusy = 1;
    requestedInput = static_cast<std::int8_t>(input);
    switchedOutput = out.number;
    resentOnce = false;  // each switch has its one repeat, however the last one ended
    Ask(SwitchFrame(input, out.number), out.switchExchange, SwitchAck(out));
}

void CMatrixPage::MarkInput(const OutputRow& out, int input) {
    if (input < 1 || input > kInputCount) return;
    for (int n = 1; n <= kInputCount; ++n)
        CheckItem(out.inputs[static_cast<std::size_t>(n - 1)], n == input ? kChecked : kUnchecked);
}

// What the device confirmed for output k: its checked button and the step's origin, and
// with ShowRouting its display too.
void CMatrixPage::TakeInput(const OutputRow& out, std::int8_t input) {
    currentInput[static_cast<std::size_t>(out.number - 1)] = input;
    MarkInput(out, input);
}

void CMatrixPage::ShowRouting(const OutputRow& out, std::int8_t input) {
    // std::to_string promotes the int8_t to int, so 3 shows as the digit 3 and not as a character
    // code.
    displays_[static_cast<std::size_t>(out.number - 1)].SetText(std::to_string(input));
    TakeInput(out, input);
}

void CMatrixPage::ClearLogs(bool sentToo) {
    SetItemText(kReceivedLog, "");
    if (sentToo) SetItemText(kSentLog, "");
}

// --- timers -------------------------------------------------------------------------------------

struct CMatrixPage::CommandRow {
    int first, last;
    void (CMatrixPage::*handler)(int timerId);
};

void CMatrixPage::OnTimer(int timerId) {
    // The ranges do not overlap, so the order of the rows does not matter.
    static constexpr CommandRow kTimers[] = {
        {kFirstSwitchTimer, kLastSwitchTimer, &CMatrixPage::OnSwitchTimer},
        {kFirstQueryTimer, kLastQueryTimer, &CMatrixPage::OnQueryTimer},
        {kNoticeCloseTimer, kNoticeCloseTimer, &CMatrixPage::CloseTimedNotice},
        {kWaitAnimTimer, kWaitAnimTimer, &CMatrixPage::OnWaitAnimation},
    };
    for (const CommandRow& row : kTimers)
        if (timerId >= row.first && timerId <= row.last) {
            (this->*row.handler)(timerId);
            return;
        }
    // A timer without a row, such as 17, is stopped; otherwise it would keep firing with nothing
    // to handle it.
    KillTimer(timerId);
}

// Timers 2k-1 and 2k belong to output k's switch.
void CMatrixPage::OnSwitchTimer(int timerId) {
    // Timers 5 and 6 both give output 3. OnTimer passes only 1..16 here, so the row is always
    // found and the pointer can be dereferenced.
    const OutputRow& out = *OutputNumber((timerId + 1) / 2);
    // Resent means the command went out again and the wait goes on, now with the wait box; any
    // other result ends the switch as timed out.
    if (OnExchangeTimer(timerId, SwitchFrame(requestedInput, out.number), out.switchExchange) == ExchangeStep::Resent) {
        StartWaitAnimation(kPageWait);
        boxes_.ShowWait();
        return;
    }
    TimedOut();
}

// Timers 16+2k and 17+2k belong to output k's query; the read-back ends at a give-up.
void CMatrixPage::OnQueryTimer(int timerId) {
    // Integer division joins the pair: 18 and 19 both give output 1, 32 and 33 output 8.
    const OutputRow& out = *OutputNumber((timerId - 16) / 2);
    if (OnExchangeTimer(timerId, BuildFrame(command::kRoutingQuery, {.p1 = static_cast<std::uint8_t>(out.number)}),
                        out.queryExchange) == ExchangeStep::Resent) {
        StartWaitAnimation(kPageWait);
        boxes_.ShowWait();
        return;
    }
    TimedOut();
}

// Common end of a switch or read-back that got no reply. Clearing matrixBusy lets clicks and page
// changes through again, and PostBusy(0) reports the same state.
void CMatrixPage::TimedOut() {
    EndWait(kPageWait);
    ShowTimedNotice(kTimeOut, kNoticeMs);
    matrixBusy = 0;
    PostBusy(0);
}

void CMatrixPage::OnWaitAnimation(int) { NextWaitFrame(kPageWait); }

}  // namespace mc
