// The page's reply decoders, one row per reply the page knows; each row's action checks the
// bytes the reply must carry beyond its group and command. Any other frame is ignored.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "edid/edid_ids.h"
#include "edid/edid_modes.h"
#include "edid/edid_page.h"
#include "link/app_state.h"

namespace mc {

using namespace edid;

namespace {

constexpr std::uint8_t kNoDisplay = 0xFF;
constexpr std::uint8_t kSwitchRefuses = 0x0F;
constexpr std::uint8_t kDownloadReady = 0xAA;
constexpr std::uint8_t kResultOk = 0x00;
constexpr std::uint8_t kResultFailed = 0xFF;
constexpr std::uint8_t kDataHeader = 0x56;
constexpr int kLastInputOfRefresh = 4;

}  // namespace

void CEdidPage::OnReply(const Reply& reply) {
    using namespace command;
    static constexpr ReplyRow<CEdidPage> kReplies[] = {
        {kEdidPrepare, &CEdidPage::OnPrepareDone},
        {kOutputConnection, &CEdidPage::OnOutputCheck},
        {kEdidSetModeOne, &CEdidPage::OnSetOneDone},
        {kEdidDefaultOne, &CEdidPage::OnDefaultOneDone},
        {kEdidSetModeAll, &CEdidPage::OnSetAllDone},
        {kEdidDefaultAll, &CEdidPage::OnDefaultAllDone},
        {kEdidCopyAll, &CEdidPage::OnCopyAllDone},
        {kEdidCopyOne, &CEdidPage::OnCopyOneDone},
        {kEdidDownloadOne, &CEdidPage::OnDownloadReply},
        {kEdidDownloadAll, &CEdidPage::OnDownloadReply},
        {kStandbyReport, &CEdidPage::OnStandby, Taken::AsReport},
        {kEdidStatus, &CEdidPage::OnStatusAnswer, Taken::AsReport},
        {kEdidSettingCheck, &CEdidPage::OnSettingCheck},
    };
    Dispatch(*this, kReplies, reply);
}

void CEdidPage::OnPrepareDone(const Reply&) {
    StopAsking(RowOf(Step::Prepare).exchange);
    // Cleared only for a moment: AskOperationStep sets busy again once it has asked the step for
    // Set, Copy or Download, and leaves it clear for any other operation.
    busy = false;
    AskOperationStep();
}

void CEdidPage::OnOutputCheck(const Reply& reply) {
    if (reply.body.p1 != WireNumber(copyOutput)) return;
    StopAsking(RowOf(Step::OutputCheck).exchange);
    if (reply.body.p3 == kNoDisplay) {
        EndWaitBox();
        ShowTimedNotice(std::string("HDMI OUT ") + char('A' + copyOutput) + " is not connected" + "!", kNoticeMs);
        return;
    }
    AskPrepare();
    busy = true;
}

// --- Set ------------------------------------------------------------------------------------------

void CEdidPage::OnSetAllDone(const Reply&) {
    StopAsking(RowOf(Step::SetModeAll).exchange);
    EndWaitBox();
    busy = false;
    PostBusy(0);
    ClosePleaseWait();
    ShowTimedNotice("Set successfully!", kNoticeMs);
    // Only under Refresh does OnStatusAnswer go on to the next input, so this turns the single
    // query for input 1 into a walk through inputs 1 to 4.
    edidOp = EdidOp::Refresh;
    QueryStatus(1);
}

void CEdidPage::OnSetOneDone(const Reply& reply) {
    // A reply for another input is ignored, and the step's timers go on waiting for the right one.
    if (reply.body.p3 != WireNumber(setInput)) return;
    StopAsking(RowOf(Step::SetModeOne).exchange);
    EndWaitBox();
    busy = false;
    PostBusy(0);
    ClosePleaseWait();
    ShowTimedNotice("Set successfully!", kNoticeMs);
    // edidOp stays Set, so the answer updates this input's line alone and no query for the next
    // input follows.
    QueryStatus(WireNumber(setInput));
}

void CEdidPage::OnDefaultAllDone(const Reply&) {
    StopAsking(RowOf(Step::DefaultAll).exchange);
    busy = false;
    PostBusy(0);
    EndWaitBox();
    // All inputs have changed, so the whole list is read again, starting from input 1.
    edidOp = EdidOp::Refresh;
    QueryStatus(1);
    ClosePleaseWait();
}

void CEdidPage::OnDefaultOneDone(const Reply&) {
    StopAsking(RowOf(Step::DefaultOne).exchange);
    busy = false;
    PostBusy(0);
    EndWaitBox();
    QueryStatus(WireNumber(setInput));
    ClosePleaseWait();
}

// --- Copy -----------------------------------------------------------------------------------------

void CEdidPage::OnCopyAllDone(const Reply&) {
    StopAsking(RowOf(Step::CopyAll).exchange);
    busy = false;
    PostBusy(0);
    // EndWaitBox picks its animation by edidOp, so it is called while that is still Copy; after
    // the change to Refresh it would get "Setting" instead of "Copying".
    EndWaitBox();
    ShowTimedNotice("Copy successfully!", kNoticeMs);
    edidOp = EdidOp::Refresh;
    QueryStatus(1);
    ClosePleaseWait();
}

// A notice already open (a "Please wait..." just closed aside) leaves the result unsaid.
void CEdidPage::OnCopyOneDone(const Reply& reply) {
    if (reply.body.p3 != WireNumber(copyInput)) return;
    StopAsking(RowOf(Step::CopyOne).exchange);
    busy = false;
    EndWaitBox();
    ClosePleaseWait();
    if (state_.noticeShown) return;
    // Here p1 carries the result and p3 the input. A failed copy asks for no status, so the
    // input's line keeps its text.
    if (reply.body.p1 != kResultOk) return ShowTimedNotice("Copy failed!", kNoticeMs);
    ShowTimedNotice("Copy successfully!", kNoticeMs);
    QueryStatus(WireNumber(copyInput));
}

// --- Download -------------------------------------------------------------------------------------

void CEdidPage::OnDownloadReply(const Reply& reply) {
    // p4 tells the download replies apart: 0 ready, 1 the result.
    if (reply.body.p4 == 0 && reply.body.p1 == kDownloadReady) OnDownloadReady(reply);
    else if (reply.body.p4 == 1) OnDownloadResult(reply);
}

void CEdidPage::OnDownloadReady(const Reply& reply) {
    const CommandKey key = KeyOf(reply.frame);
    StopAsking(RowOf(key == command::kEdidDownloadOne ? Step::DownloadOne : Step::DownloadAll).exchange);
    downloadKey = key;
    Send(BuildFrame(key, {.p1 = kDataHeader, .p4 = 1}));
    downloadPacket = BuildDownloadPacket(edidImage);
    SetTimer(kPacketSendTimer, kPacketDelayMs);
    busy = true;
}

void CEdidPage::OnDownloadResult(const Reply& reply) {
    StopAsking(RowOf(Step::Packet).exchange);
    KillTimer(kWaitAnimTimer);
    busy = false;
    const bool allInputs = KeyOf(reply.frame) == command::kEdidDownloadAll;
    if (reply.body.p1 == kResultFailed) {
        ArmNoticeClose(kNoticeMs);
        boxes_.CloseWait();
        boxes_.ShowNotice("Download failed!");
    } else if (reply.body.p1 == kResultOk) {
        ArmNoticeClose(kNoticeMs);
        boxes_.CloseWait();
        boxes_.ShowNotice("Download successfully!");
        if (allInputs) edidOp = EdidOp::Refresh;
        QueryStatus(allInputs ? 1 : WireNumber(downloadInput));
    }
    boxes_.CloseWait();
    PostBusy(0);
    ClosePleaseWait();
}

// --- standby, status, the EDID switch ---------------------------------------------------------

// The device answers nothing else in standby, so every step stops; the Setting check's
// timers lie above the range and keep running.
void CEdidPage::OnStandby(const Reply&) {
    for (int id = 1; id <= kLastStandbyTimer; ++id) {
        KillTimer(id);
        StopAwaiting(id);
    }
    boxes_.CloseWait();
    busy = false;
    if (state_.noticeShown) boxes_.CloseNotice();
    ShowTimedNotice(kStandby, kStandbyNoticeMs);
}

// A refresh asks the next input as each awaited answer comes; input 4 (or 8) ends it. Any
// status report shows what the device holds, awaited or not.
void CEdidPage::OnStatusAnswer(const Reply& reply) {
    const int input = reply.body.p1;
    if (input < 1 || input > static_cast<int>(statusLines.size()) || reply.body.p2 != 0) return;
    statusLines[static_cast<std::size_t>(input - 1)] = StatusName(reply.body.p3);
    SetItemText(kFirstStatusLine + input - 1, statusLines[static_cast<std::size_t>(input - 1)]);
    if (!IsAwaitedAnswer(reply)) return;
    StopAwaiting(command::kEdidStatus);
    if (input % kLastInputOfRefresh != 0) {
        if (edidOp == EdidOp::Refresh) QueryStatus(input + 1);
        return;
    }
    EndWaitBox();
    busy = false;
}

// Asked on serial only, before the first step of an operation. A refusal ends the operation with
// nothing further sent; any other p1 lets it go on to the step a TCP link starts with.
void CEdidPage::OnSettingCheck(const Reply& reply) {
    if (reply.body.p2 != 0) return;
    StopAsking(RowOf(Step::SettingCheck).exchange);
    if (reply.body.p1 == kSwitchRefuses) {
        EndWaitBox();
        busy = false;
        if (state_.noticeShown) boxes_.CloseNotice();
        ShowTimedNotice("Please set the EDID to [1111]!", kStandbyNoticeMs);
        return;
    }
    AskFirstDeviceStep();
}

}  // namespace mc
