// The page's reply decoder, one table for both links. The serial and TCP variants differ
// where the rows' actions say: the sum test of switch acknowledgements (serial, outputs
// 1-4), how a query reply's input is shown and taken, and what is posted to the main window.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "link/app_state.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "matrix/page_texts.h"

namespace mc {

using namespace matrix;

namespace {
constexpr std::uint8_t kSwitchAckMark = 0x00;  // p1 of an acknowledgement
}  // namespace

void CMatrixPage::OnReply(const Reply& reply) {
    using namespace command;
    static constexpr ReplyRow<CMatrixPage> kReplies[] = {
        {kRoutingQuery, &CMatrixPage::OnQueryReply, Taken::AsReport},
        {kSwitch, &CMatrixPage::OnSwitchAck, Taken::AsReport},
        {kStandbyReport, &CMatrixPage::OnStandby, Taken::AsReport},
    };
    Dispatch(*this, kReplies, reply);
}

// --- switch acknowledgements: 02 03 00 .. k ------------------------------------------------

// The acknowledgement names the output in byte 6.
AwaitedReply CMatrixPage::SwitchAck(const OutputRow& out) {
    return {command::kSwitch, &FrameBody::p3, static_cast<std::uint8_t>(out.number)};
}

void CMatrixPage::OnSwitchAck(const Reply& reply) {
    const OutputRow* out = OutputNumber(reply.body.p3);
    if (!out || reply.body.p1 != kSwitchAckMark) return;
    // Too late to count as the switch's (after its give-up, or a second copy), the
    // acknowledgement of the output last switched still shows what the device did; one of
    // an output the page did not switch says nothing of its input.
    if (!IsAwaitedAnswer(reply)) {
        if (out->number == switchedOutput) ShowRouting(*out, requestedInput);
        return;
    }
    EndWait(kPageWait);
    StopAsking(out->switchExchange);
    const bool serial = reply.path == Path::Serial;
    if (!serial) return Acknowledged(*out, true);
    if (out->number > kShownPorts) return Acknowledged(*out, false);
    if (reply.rxSum == 0) {
        resentOnce = false;
        return Acknowledged(*out, true);
    }
    // A garbled acknowledgement: the switch goes out once more, guarded by its timers again
    // so that a lost repeat still ends in "Time out!"; a second one abandons the switch.
    if (!resentOnce) {
        resentOnce = true;
        Ask(SwitchFrame(requestedInput, out->number), out->switchExchange, SwitchAck(*out));
        return;
    }
    resentOnce = false;
    matrixBusy = 0;
    PostBusy(0);
}

void CMatrixPage::Acknowledged(const OutputRow& out, bool postBusy) {
    ShowRouting(out, requestedInput);
    matrixBusy = 0;
    if (postBusy) PostBusy(0);
}

// --- query replies: 02 01 k .. v -------------------------------------------------------------

// Serial shows the input as a signed byte and takes only 1..4; TCP shows it unsigned and
// takes any value, so the buttons stay as they were outside 1..8 while the step starts from it.
// A reply that no query waits for (a late or doubled one) still shows what the device
// reports, but it is no step of a read-back and no outcome of the switch that may be waiting.
void CMatrixPage::OnQueryReply(const Reply& reply) {
    const OutputRow* out = OutputNumber(reply.body.p1);
    if (!out) return;
    const int k = out->number;
    const bool awaited = IsAwaitedAnswer(reply);
    if (awaited) {
        EndWait(kPageWait);
        StopAsking(out->queryExchange);
    }

    const bool serial = reply.path == Path::Serial;
    const std::uint8_t raw = reply.body.p3;
    const auto v = static_cast<std::int8_t>(raw);
    const bool taken = !serial || (v >= 1 && v <= kShownPorts);
    displays_[static_cast<std::size_t>(k - 1)].SetText(serial ? std::to_string(v) : std::to_string(raw));
    if (taken) TakeInput(*out, v);
    if (!awaited) return;
    if (taken) requestedInput = v;

    if (k == kShownPorts) {  // the end of a read-back; nothing is posted
        matrixBusy = 0;
        if (serial) EndWait(kPageWait);
        return;
    }
    if (k == kOutputCount) {
        if (!taken) return;
        matrixBusy = 0;
        return PostBusy(0);
    }
    if (!serial && k < kShownPorts) PostBusy(static_cast<WPARAM>(matrixBusy));
    AskQuery(k + 1);
}

// --- standby ------------------------------------------------------------------------------------

// The device answers nothing else in standby: every exchange of the page is abandoned.
void CMatrixPage::OnStandby(const Reply&) {
    for (int id = kFirstSwitchTimer; id <= kLastDeviceTimer; ++id) KillTimer(id);
    StopAwaitingAll();
    boxes_.CloseWait();
    if (state_.noticeShown) boxes_.CloseNotice();
    ShowTimedNotice(kStandby, kStandbyNoticeMs);
    matrixBusy = 0;
}

}  // namespace mc
