// The three operations: starting one, the device steps in their order, the silent device's
// two endings, the download packet and the status queries.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "edid/edid_ids.h"
#include "edid/edid_modes.h"
#include "edid/edid_page.h"
#include "link/app_state.h"

namespace mc {

using namespace edid;

namespace {

constexpr std::uint8_t kAllInputsByte = 0xFE;
constexpr std::uint8_t kRequestByte = 0xF0;
constexpr const char* kPleaseWait = "Please wait...";

WaitAnimation WaitOf(EdidOp op) {
    switch (op) {
        case EdidOp::Copy: return {kWaitAnimTimer, "Copying"};
        case EdidOp::Download: return {kWaitAnimTimer, "Downloading"};
        default: return {kWaitAnimTimer, "Setting"};
    }
}

// The replies that name the port they answer for, and the download's two answers, which
// byte 7 tells apart: 0 ready for the packet, 1 its result.
AwaitedReply PortAnswer(CommandKey key, std::uint8_t FrameBody::*field, std::uint8_t port) { return {key, field, port}; }
AwaitedReply DownloadAnswer(CommandKey key, std::uint8_t stage) { return {key, &FrameBody::p4, stage}; }

}  // namespace

void CEdidPage::StartOperation(EdidOp op) {
    replySuppressed = false;
    if (busy) return ShowTimedNotice(kPleaseWait, kNoticeMs);
    edidOp = op;
    if (!LinkReady()) return;
    if (op == EdidOp::Download && ItemText(kPathEdit).empty()) return ShowTimedNotice("Select the file!", kNoticeMs);
    if (state_.TcpMode()) AskFirstDeviceStep();
    else AskStep(Step::SettingCheck, BuildFrame(command::kEdidSettingCheck));
    StartWaitAnimation(WaitOf(op));
    // Copy's first step, the output check, runs with busy clear.
    busy = op != EdidOp::Copy;
    boxes_.ShowWait();
}

bool CEdidPage::LinkReady() {
    if (state_.TcpMode() ? state_.tcpConnected != 0 : serialChannel && serialChannel->IsOpen()) return true;
    ShowTimedNotice(state_.TcpMode() ? kConnectFailed : kOpenComFailed, kNoticeMs);
    return false;
}

// The first step after the link (and on serial the device's EDID switch) is known good.
void CEdidPage::AskFirstDeviceStep() {
    if (edidOp == EdidOp::Copy)
        AskStep(Step::OutputCheck, BuildFrame(command::kOutputConnection, {.p1 = WireNumber(copyOutput)}),
                PortAnswer(command::kOutputConnection, &FrameBody::p1, WireNumber(copyOutput)));
    else if (edidOp == EdidOp::Set || edidOp == EdidOp::Download) AskPrepare();
}

void CEdidPage::AskPrepare() { AskStep(Step::Prepare, BuildFrame(command::kEdidPrepare, {.p1 = kRequestByte})); }

void CEdidPage::AskStep(Step step, const CommandFrame& frame, std::optional<AwaitedReply> reply) {
    askedFrames[static_cast<std::size_t>(step)] = frame;
    Ask(frame, RowOf(step).exchange, reply);
}


// After Prepare: the command of the running operation for the selected input(s).
void CEdidPage::AskOperationStep() {
    using namespace command;
    const auto one = [](std::uint8_t selection, std::uint8_t count) { return selection < count; };
    switch (edidOp) {
        case EdidOp::Set:
            if (modeIndex == kDefaultModeIndex) {
                if (one(setInput, inputCount)) AskStep(Step::DefaultOne, BuildFrame(kEdidDefaultOne, {.p1 = WireNumber(setInput)}));
                else AskStep(Step::DefaultAll, BuildFrame(kEdidDefaultAll, {.p1 = kAllInputsByte}));
            } else if (one(setInput, inputCount)) {
                AskStep(Step::SetModeOne, BuildFrame(kEdidSetModeOne, {.p1 = ModeByte(modeIndex), .p2 = kRequestByte, .p3 = WireNumber(setInput)}),
                        PortAnswer(kEdidSetModeOne, &FrameBody::p3, WireNumber(setInput)));
            } else {
                AskStep(Step::SetModeAll, BuildFrame(kEdidSetModeAll, {.p1 = ModeByte(modeIndex), .p2 = kRequestByte}));
            }
            break;
        case EdidOp::Copy:
            if (one(copyInput, inputCount))
                AskStep(Step::CopyOne, BuildFrame(kEdidCopyOne, {.p1 = WireNumber(copyOutput), .p3 = WireNumber(copyInput)}),
                        PortAnswer(kEdidCopyOne, &FrameBody::p3, WireNumber(copyInput)));
            else AskStep(Step::CopyAll, BuildFrame(kEdidCopyAll, {.p1 = WireNumber(copyOutput)}));
            break;
        case EdidOp::Download:
            if (one(downloadInput, inputCount))
                AskStep(Step::DownloadOne, BuildFrame(kEdidDownloadOne, {.p1 = WireNumber(downloadInput), .p2 = kRequestByte}),
                        DownloadAnswer(kEdidDownloadOne, 0));
            else
                AskStep(Step::DownloadAll, BuildFrame(kEdidDownloadAll, {.p1 = kAllInputsByte, .p2 = kRequestByte}),
                        DownloadAnswer(kEdidDownloadAll, 0));
            break;
        default: return;
    }
    busy = true;
}

// Status queries go out without timers: a refresh that gets no answer just stops.
void CEdidPage::QueryStatus(int input) {
    const auto port = static_cast<std::uint8_t>(input);
    Await(PortAnswer(command::kEdidStatus, &FrameBody::p1, port));
    Send(BuildFrame(command::kEdidStatus, {.p1 = port}));
}

void CEdidPage::EndWaitBox() { EndWait(WaitOf(edidOp)); }

void CEdidPage::ClosePleaseWait() {
    if (boxes_.NoticeShows(kPleaseWait)) boxes_.CloseNotice();
}

// --- the download packet --------------------------------------------------------------------------

// The packet goes 200 ms after the data header, unframed, on whatever link is in use.
void CEdidPage::SendPacket(int timerId) {
    KillTimer(timerId);
    if (state_.TcpMode() && state_.tcpConnected == 0) return EndOperationWith(kConnectFailed);
    Ask(downloadPacket, RowOf(Step::Packet).exchange, DownloadAnswer(downloadKey, 1));
}

// --- a silent device ------------------------------------------------------------------------------

void CEdidPage::OnStepTimer(int timerId) {
    const StepRow& row = *StepOfTimer(timerId);
    if (OnExchangeTimer(timerId, askedFrames[static_cast<std::size_t>(row.step)], row.exchange) == ExchangeStep::Resent)
        return;
    if (row.failure == Failure::OperationEnds) EndOperationWith(kTimeOut);
    else FailWithTimeOutNotice(row.failure == Failure::TimeOutNotice);
}

void CEdidPage::FailWithTimeOutNotice(bool clearBusy) {
    if (clearBusy) busy = false;
    EndWaitBox();
    ShowTimedNotice(kTimeOut, kNoticeMs);
}

// Under a "Please wait..." notice the operator already knows; only the busy message goes.
void CEdidPage::EndOperationWith(const std::string& text) {
    KillTimer(kWaitAnimTimer);
    busy = false;
    ArmNoticeClose(kNoticeMs);
    boxes_.CloseWait();
    if (boxes_.NoticeShows(kPleaseWait)) {
        PostBusy(0);
        boxes_.CloseNotice();
        return;
    }
    boxes_.ShowNotice(text);
    PostBusy(0);
}

void CEdidPage::OnWaitAnimation(int) {
    if (edidOp != EdidOp::Refresh) NextWaitFrame(WaitOf(edidOp));
}

// --- the main window's call -------------------------------------------------------------------

void CEdidPage::ResumeLink() {
    // An operation the operator started since the tab was chosen owns the link, and reads the
    // inputs when it is done; a refresh now would take its replies and lose its outcome.
    if (state_.waitShown != 0 && edidOp != EdidOp::Refresh && edidOp != EdidOp::None) {
        replySuppressed = false;
        return;
    }
    if (state_.TcpMode()) {
        if (state_.tcpConnected == 0 && WaitForConnect([this] { ResumeLink(); })) return;
        if (state_.tcpConnected == 0) ShowTimedNotice(kConnectFailed, kNoticeMs);
        edidOp = EdidOp::Refresh;
        QueryStatus(1);
        replySuppressed = false;
        return;
    }
    if (state_.comOpen == 0) return ShowTimedNotice(kOpenComFailed, kNoticeMs);
    state_.serialStopBits = 2;
    if (!OpenSharedSerial()) ShowTimedNotice(kOpenComFailed, kNoticeMs);
    edidOp = EdidOp::Refresh;
    QueryStatus(1);
}

}  // namespace mc
