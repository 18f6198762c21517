// The page's reply decoders. Serial frames come from the reply assembly with their signed
// byte sum; TCP frames from the page's TCP frame buffer. One table of reply
// rows serves both; the rows' actions say where the two paths differ.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/reset_steps.h"
#include "general/status_table.h"
#include "link/app_state.h"

namespace mc {

using namespace general;

namespace {

constexpr std::uint8_t kStateOff = 0xFF;  // "not connected" / "disabled" in byte 6

}  // namespace

void CGeneralPage::OnReply(const Reply& reply) {
    using namespace command;
    static constexpr ReplyRow<CGeneralPage> kReplies[] = {
        {kDeviceType, &CGeneralPage::OnTypeReply, Taken::AsReport},
        {kMatrixSize, &CGeneralPage::OnSizeReply},
        {kVersion, &CGeneralPage::OnVersionReply},
        {kInputConnection, &CGeneralPage::OnPortReply, Taken::AsReport},
        {kOutputConnection, &CGeneralPage::OnPortReply, Taken::AsReport},
        {kIrState, &CGeneralPage::OnIrState, Taken::AsReport},
        {kBeepState, &CGeneralPage::OnBeepState, Taken::AsReport},
        {kSetIr, &CGeneralPage::OnIrAck},
        {kSetBeep, &CGeneralPage::OnBeepAck},
        {kSwitch, &CGeneralPage::OnResetAck},
        {kEdidPrepare, &CGeneralPage::OnResetAck},
        {kEdidSetModeAll, &CGeneralPage::OnResetAck},
        {kStandbyReport, &CGeneralPage::OnStandby, Taken::AsReport},
    };
    Dispatch(*this, kReplies, reply);
}

bool CGeneralPage::TakesTcpReplies() const { return state_.activePage == kPageGeneral; }

// The identity and port replies are tested. The sum is taken over signed bytes, so a frame
// that is valid modulo 256 can still fail it; such a reply is dropped and its query retries.
// The first and the last port reply of a 4x4 sequence that a query waits for clear
// statusRunning whatever the outcome, and a first port reply that passes sets it again.
bool CGeneralPage::PassesSumTest(const Reply& reply) {
    const bool awaited = IsAwaitedAnswer(reply);
    const bool firstPort = awaited && KeyOf(reply.frame) == command::kInputConnection && reply.body.p1 == 1;
    const bool lastPort = awaited && KeyOf(reply.frame) == command::kOutputConnection && reply.body.p1 == 4;
    if (firstPort || lastPort) statusRunning = 0;
    if (reply.path == Path::Serial && reply.rxSum != 0) return false;
    if (firstPort) statusRunning = 1;
    return true;
}

// --- device identity: serial only ---------------------------------------------------------

// The page never asks for the type: a type report starts the identity queries.
void CGeneralPage::OnTypeReply(const Reply& reply) {
    if (reply.path == Path::Tcp || !PassesSumTest(reply)) return;
    static constexpr const char* kTypes[] = {"HDMI MATRIX", "HDBT MATRIX", "HDMI+HDBT etc MATRIX"};
    const int type = reply.body.p1;
    if (type >= 1 && type <= 3) deviceTypeText = kTypes[type - 1];
    SetItemText(kDeviceField, deviceTypeText);
    AskQuery(kStatusQueries[0]);  // size
}

void CGeneralPage::OnSizeReply(const Reply& reply) {
    if (reply.path == Path::Tcp || !PassesSumTest(reply)) return;
    StopQuery(kStatusQueries[0]);  // size
    SetItemText(kDeviceField, deviceTypeText + " " + std::to_string(reply.body.p1) + "X" +
                                  std::to_string(reply.body.p3));
    AskQuery(kStatusQueries[1]);  // version
}

void CGeneralPage::OnVersionReply(const Reply& reply) {
    if (reply.path == Path::Tcp || !PassesSumTest(reply)) return;
    StopQuery(kStatusQueries[1]);  // version
    SetItemText(kVersionField, std::to_string(reply.body.p1) + "." + std::to_string(reply.body.p3));
    AskQuery(FirstPortQuery());
}

// --- port states: on TCP ignored while tcpStatusIgnored is 1 -----------------------------

bool CGeneralPage::PortReplyTaken(const Reply& reply) {
    if (reply.path == Path::Tcp && state_.tcpStatusIgnored == 1) return false;
    if (!PassesSumTest(reply)) return false;
    return reply.body.p1 >= 1 && reply.body.p1 <= 8;
}

// --- settings: the boxes show the state the device reported or acknowledged ------------------

// The IR state asked for at the status's connect is followed by the key beep's.
void CGeneralPage::OnIrState(const Reply& reply) {
    if (reply.path == Path::Tcp && reply.body.p1 != 0) return;
    CheckItem(kIrCheck, reply.body.p3 == kStateOff ? kUnchecked : kChecked);
    if (!IsAwaitedAnswer(reply)) return;
    StopAwaiting(command::kIrState);
    AskState(command::kBeepState);
}

void CGeneralPage::OnBeepState(const Reply& reply) {
    StopAwaiting(command::kBeepState);
    CheckItem(kBeepCheck, reply.body.p3 == kStateOff ? kUnchecked : kChecked);
    beepStateKnown_ = true;
}

void CGeneralPage::OnIrAck(const Reply& reply) { SettingAcknowledged(kIrCheck, command::kSetIr, reply); }

// 06 01 00 .. 00 ends a running factory reset; otherwise it acknowledges a beep click.
void CGeneralPage::OnBeepAck(const Reply& reply) {
    if (reply.body.p3 != 0) return;
    if (resetRunning == 1 && reply.body.p1 == 0 && StepAcknowledged(reply.frame)) OnResetAck(reply);
    else SettingAcknowledged(kBeepCheck, command::kSetBeep, reply);
}

void CGeneralPage::OnResetAck(const Reply& reply) {
    if (resetRunning != 1) return;
    if (const int step = StepAcknowledged(reply.frame)) ResetStepDone(step);
}

// --- standby ------------------------------------------------------------------------------------

// The device answers nothing else while in standby, so every exchange of the page stops.
// The reset's timers (100 and up) are left running: the reset goes on or times out.
void CGeneralPage::OnStandby(const Reply&) {
    for (int id = 1; id <= 79; ++id) {
        KillTimer(id);
        StopAwaiting(id);
    }
    statusRunning = 0;
    boxes_.CloseWait();
    if (state_.noticeShown) boxes_.CloseNotice();
    ArmNoticeClose(2500);
    state_.noticeText = kStandby;
    if (!state_.noticeShown) boxes_.ShowNotice(state_.noticeText);
}

}  // namespace mc
