// The Status sequence: one port query at a time (input 1, output A, input 2, ...), each sent
// when the previous reply arrived, retried once after 5 s and abandoned 5 s later.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "general/general_ids.h"
#include "general/general_page.h"
#include "general/status_table.h"
#include "link/app_state.h"

namespace mc {

using namespace general;

namespace {

constexpr WaitAnimation kStatusWait{kStatusAnimTimer, "Getting status"};

}  // namespace

void CGeneralPage::ClearStatusLines() {
    for (const StatusLine& line : kStatusLines) SetItemText(line.lineId, "");
}

void CGeneralPage::AskQuery(const StatusQuery& query) { Ask(query.Frame(), query.exchange, query.Awaited()); }

void CGeneralPage::StopQuery(const StatusQuery& query) { StopAsking(query.exchange); }

void CGeneralPage::StartStatus() {
    ClearStatusLines();
    if (state_.TcpMode()) {
        if (state_.tcpConnected == 0 && RefusesTypedAddress()) return;
        state_.tcpStatusIgnored = 0;
        if (state_.tcpConnected == 0) {
            state_.tcpStatusIgnored = 1;
            connectPending = 1;
            StartConnect();
            SetTimer(kStatusConnectTimer, 100);
            return;
        }
        if (connectPending == 1) return;
        StartWaitAnimation(kStatusWait);
        AskQuery(FirstPortQuery());
    } else {
        if (state_.comOpen == 0 || state_.generalReentered == 1) {
            // Another page may have used the port since: open it again for this page.
            if (state_.generalReentered == 1) pageComConnected = 0;
            TakePortFromList();
            ConnectSerial();
            state_.generalReentered = 0;
        }
        state_.noticeShown = 0;
        if (state_.comOpen == 0) return;
        StartWaitAnimation(kStatusWait);
        SetTimer(kSerialFirstQueryTimer, 200);
    }
    statusRunning = 1;
    boxes_.ShowWait();
}

void CGeneralPage::OnSerialFirstQuery(int timerId) {
    KillTimer(timerId);
    AskQuery(FirstPortQuery());
}

void CGeneralPage::OnStatusConnectCheck(int timerId) {
    KillTimer(timerId);
    if (state_.tcpConnected == 0 && WaitForConnect([this, timerId] { OnStatusConnectCheck(timerId); })) return;
    if (state_.tcpConnected == 1) {
        ShowTcpLink(true);
        AskState(command::kIrState);
        SetTimer(kStatusFirstQueryTimer, 200);
        state_.tcpStatusIgnored = 0;
        StartWaitAnimation(kStatusWait);
        statusRunning = 1;
        connectPending = 0;
        boxes_.ShowWait();
        return;
    }
    ShowTcpLink(false);
    connectPending = 0;
    ShowTimedNotice(kConnectFailed, 1000);
}

void CGeneralPage::OnStatusFirstQuery(int timerId) {
    KillTimer(timerId);
    if (state_.tcpConnected == 1) {
        AskQuery(FirstPortQuery());
        return;
    }
    // The connection dropped since the check: no query will run, so nothing else would
    // close the wait box that the check opened, and its modal loop would lock the operator
    // out. End the sequence and say why.
    connectPending = 0;
    EndWait(kStatusWait);
    FinishBusy();
    CheckItem(kStatusHidden, kUnchecked);
    ShowTimedNotice(kConnectFailed, 1000);
}

void CGeneralPage::ShowPortState(bool output, int port, bool connected) {
    const StatusLine& line = LineOf(output, port);
    portConnected[(output ? 8 : 0) + port - 1] = connected ? 1 : 0;
    SetItemText(line.lineId, LineText(line, connected));
    SetItemColors(line.lineId, connected ? kConnectedText : kDisconnectedText, kStatusBack);
}

// An accepted port reply shows the port's state; when its query waits for it, the query
// stops and the next port is asked. Another (late, doubled) shows its port and moves nothing.
void CGeneralPage::OnPortReply(const Reply& reply) {
    if (!PortReplyTaken(reply)) return;
    const bool output = KeyOf(reply.frame) == command::kOutputConnection;
    const int port = reply.body.p1;
    ShowPortState(output, port, reply.body.p3 != 0xFF);
    if (!IsAwaitedAnswer(reply)) return;
    StopQuery(kStatusQueries[PortQueryRow(output, port)]);
    if (const StatusQuery* next = NextQuery(output, port)) {
        AskQuery(*next);
    } else {
        EndStatus();
    }
}

void CGeneralPage::FinishBusy() {
    statusRunning = 0;
    PostBusy(statusRunning);
}

void CGeneralPage::EndStatus() {
    FinishBusy();
    CheckItem(kStatusHidden, kUnchecked);
    if (boxes_.NoticeShows("Please wait...")) boxes_.CloseNotice();
    // The wait box is closed even when a "Please wait..." notice was open: nothing else
    // would close it, and its modal loop would lock the operator out.
    EndWait(kStatusWait);
}

void CGeneralPage::OnQueryTimer(int timerId) {
    const StatusQuery* query = QueryOfTimer(timerId);
    if (OnExchangeTimer(timerId, query->Frame(), query->exchange) == ExchangeStep::Resent) return;
    ArmNoticeClose(1000);
    EndWait(kStatusWait);
    if (!query->IsPortQuery()) {
        boxes_.ShowNotice(kTimeOut);
        CheckItem(kStatusHidden, kUnchecked);
        return;
    }
    if (boxes_.NoticeShows("Please wait...")) {
        FinishBusy();
        boxes_.CloseNotice();
        return;
    }
    boxes_.ShowNotice(kTimeOut);
    CheckItem(kStatusHidden, kUnchecked);
    FinishBusy();
}

void CGeneralPage::OnStatusAnimation(int) { NextWaitFrame(kStatusWait); }

}  // namespace mc
