// The page's reply decoders. Serial frames come from the reply assembly with their signed
// byte sum; TCP frames are the first 13 bytes of what a read brought. One table of reply
// rows serves both; the rows say where the two paths differ.

#include <algorithm>

#include "app/app_context.h"
#include "app/dialog_boxes.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/reset_steps.h"
#include "general/status_table.h"
#include "link/app_state.h"

namespace mc {

using namespace general;

namespace {

enum class ReplyKind {
    Identity,  // serial only, signed-sum test
    Port,      // signed-sum test on serial; ignored on TCP while tcpStatusIgnored is 1
    Other,     // settings and standby: taken as they come
};

constexpr std::uint8_t kStateOff = 0xFF;  // "not connected" / "disabled" in byte 6

}  // namespace

struct CGeneralPage::ReplyRow {
    std::uint8_t group, command;
    ReplyKind kind;
    void (CGeneralPage::*action)(const CommandFrame&, Path);
};

void CGeneralPage::DecodeSerial(const CommandFrame& frame, std::int32_t rxSum) { Decode(frame, Path::Serial, rxSum); }

void CGeneralPage::DecodeTcp(const CommandFrame& frame) {
    if (HasFrameStart(frame)) Decode(frame, Path::Tcp, 0);
}

void CGeneralPage::Decode(const CommandFrame& frame, Path path, std::int32_t rxSum) {
    static constexpr ReplyRow kReplies[] = {
        {kGroupStatus, kTypeReply, ReplyKind::Identity, &CGeneralPage::OnTypeReply},
        {kGroupStatus, kSizeQuery, ReplyKind::Identity, &CGeneralPage::OnSizeReply},
        {kGroupStatus, kVersionQuery, ReplyKind::Identity, &CGeneralPage::OnVersionReply},
        {kGroupStatus, kInputQuery, ReplyKind::Port, &CGeneralPage::OnPortReply},
        {kGroupStatus, kOutputQuery, ReplyKind::Port, &CGeneralPage::OnPortReply},
        {kGroupStatus, kIrStateQuery, ReplyKind::Other, &CGeneralPage::OnIrState},
        {kGroupStatus, kBeepStateQuery, ReplyKind::Other, &CGeneralPage::OnBeepState},
        {kGroupIr, 0x01, ReplyKind::Other, &CGeneralPage::OnIrAck},
        {kGroupKeyBeep, 0x01, ReplyKind::Other, &CGeneralPage::OnBeepAck},
        {kGroupRouting, 0x03, ReplyKind::Other, &CGeneralPage::OnResetAck},
        {kGroupEdid, 0x08, ReplyKind::Other, &CGeneralPage::OnResetAck},
        {kGroupEdid, 0x01, ReplyKind::Other, &CGeneralPage::OnResetAck},
        {kGroupStandby, kCommandStandby, ReplyKind::Other, &CGeneralPage::OnStandby},
    };
    const auto row = std::find_if(std::begin(kReplies), std::end(kReplies), [&](const ReplyRow& r) {
        return r.group == frame[kFrameGroup] && r.command == frame[kFrameCommand];
    });
    if (row == std::end(kReplies)) return;
    if (path == Path::Tcp && row->kind == ReplyKind::Identity) return;
    if (path == Path::Tcp && row->kind == ReplyKind::Port && state_.tcpStatusIgnored == 1) return;

    if (row->kind != ReplyKind::Other) {
        // The sum is taken over signed bytes, so a frame that is valid modulo 256 can still
        // fail it; such a reply is dropped and its query retries.
        const bool firstPort = frame[kFrameCommand] == kInputQuery && frame[kFrameP1] == 1;
        const bool lastPort = frame[kFrameCommand] == kOutputQuery && frame[kFrameP1] == 4;
        if (firstPort || lastPort) statusRunning = 0;
        if (path == Path::Serial && rxSum != 0) return;
        if (firstPort) statusRunning = 1;
    }
    if (row->kind == ReplyKind::Port && (frame[kFrameP1] < 1 || frame[kFrameP1] > 8)) return;
    (this->*row->action)(frame, path);
}

// --- device identity --------------------------------------------------------------------------

void CGeneralPage::OnTypeReply(const CommandFrame& frame, Path) {
    static constexpr const char* kTypes[] = {"HDMI MATRIX", "HDBT MATRIX", "HDMI+HDBT etc MATRIX"};
    const int type = frame[kFrameP1];
    if (type >= 1 && type <= 3) deviceTypeText = kTypes[type - 1];
    SetItemText(kDeviceField, deviceTypeText);
    AskQuery(kStatusQueries[0]);  // size
}

void CGeneralPage::OnSizeReply(const CommandFrame& frame, Path) {
    StopQuery(kStatusQueries[0]);  // size
    SetItemText(kDeviceField, deviceTypeText + " " + std::to_string(frame[kFrameP1]) + "X" +
                                  std::to_string(frame[kFrameP3]));
    AskQuery(kStatusQueries[1]);  // version
}

void CGeneralPage::OnVersionReply(const CommandFrame& frame, Path) {
    StopQuery(kStatusQueries[1]);  // version
    SetItemText(kVersionField, std::to_string(frame[kFrameP1]) + "." + std::to_string(frame[kFrameP3]));
    AskQuery(FirstPortQuery());
}

// --- settings -----------------------------------------------------------------------------------

void CGeneralPage::OnIrState(const CommandFrame& frame, Path path) {
    if (path == Path::Tcp && frame[kFrameP1] != 0) return;
    CheckItem(kIrCheck, frame[kFrameP3] == kStateOff ? BST_UNCHECKED : BST_CHECKED);
    Send(BuildFrame(kGroupStatus, kBeepStateQuery));
}

void CGeneralPage::OnBeepState(const CommandFrame& frame, Path) {
    CheckItem(kBeepCheck, frame[kFrameP3] == kStateOff ? BST_UNCHECKED : BST_CHECKED);
}

void CGeneralPage::OnIrAck(const CommandFrame& frame, Path) {
    if (frame[kFrameP3] == 0) Toggle(kIrCheck);
}

// 06 01 00 .. 00 ends a running factory reset; otherwise it acknowledges a beep click.
void CGeneralPage::OnBeepAck(const CommandFrame& frame, Path path) {
    if (frame[kFrameP3] != 0) return;
    if (resetRunning == 1 && frame[kFrameP1] == 0) OnResetAck(frame, path);
    else Toggle(kBeepCheck);
}

void CGeneralPage::OnResetAck(const CommandFrame& frame, Path) {
    if (resetRunning != 1) return;
    if (const int step = StepAcknowledged(frame.data())) ResetStepDone(step);
}

// --- standby ------------------------------------------------------------------------------------

// The device answers nothing else while in standby, so every exchange of the page stops.
// The reset's timers (100 and up) are left running: the reset goes on or times out.
void CGeneralPage::OnStandby(const CommandFrame&, Path) {
    for (int id = 1; id <= 79; ++id) KillTimer(id);
    statusRunning = 0;
    boxes_.CloseWait();
    if (state_.noticeShown) boxes_.CloseNotice();
    SetTimer(kNoticeCloseTimer, 2500);
    state_.noticeText = "Matrix is in standby mode!";
    if (!state_.noticeShown) boxes_.ShowNotice(state_.noticeText);
}

// --- TCP ------------------------------------------------------------------------------------------

void CGeneralPage::OnSocketMessage(WPARAM socket, LPARAM event) {
    if (!HandleSocketEvent(state_, socket, event) || !state_.tcpSocket) return;
    const std::optional<CommandFrame> frame = tcpRx_.Receive(*state_.tcpSocket);
    if (!frame || state_.activePage != kPageGeneral) return;
    DecodeTcp(*frame);
    std::string text;
    for (std::uint8_t b : *frame) text += HexByteText(b);
    AppendLogText(*this, kReceivedLog, text + "\r\n");
}

}  // namespace mc
