// The read-back of the routing when the page is shown, and when the page takes TCP replies:
// from the read-back, or from a connect that completed after it.

#include "app/dialog_boxes.h"
#include "app/notices.h"
#include "link/app_state.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "matrix/page_texts.h"

namespace mc {

using namespace matrix;

namespace {
constexpr int kReadbackStopBits = 2;
}  // namespace

// In TCP mode the main window has just connected this page (a connect still under way is
// waited for); in serial mode the page takes the port over with two stop bits, which stay
// from then on.
void CMatrixPage::StartReadback() {
    if (state_.TcpMode()) {
        if (state_.tcpConnected == 0 && WaitForConnect([this] { StartReadback(); })) return;
        if (state_.tcpConnected == 0) return ShowTimedNotice(kConnectFailed, kNoticeMs);
        tcpRxEnabled = true;
    } else {
        if (state_.comOpen == 0) return ShowTimedNotice(kOpenComFailed, kNoticeMs);
        state_.serialStopBits = kReadbackStopBits;
        if (!OpenSharedSerial()) return ShowTimedNotice(kOpenComFailed, kNoticeMs);
    }
    AskQuery(1);
    matrixBusy = 1;
}

void CMatrixPage::AskQuery(int k) {
    const auto output = static_cast<std::uint8_t>(k);
    Ask(BuildFrame(command::kRoutingQuery, {.p1 = output}), OutputNumber(k)->queryExchange,
        AwaitedReply{command::kRoutingQuery, &FrameBody::p1, output});
}

bool CMatrixPage::TakesTcpReplies() const { return tcpRxEnabled && state_.TcpMode(); }

// A connect that completes after the read-back's check still gives the shown page its
// replies: without them every switch would reach the device and end in "Time out!".
void CMatrixPage::OnTcpConnectEnded() {
    if (state_.tcpConnected != 0 && IsVisible()) tcpRxEnabled = true;
}

}  // namespace mc
