// The read-back of the routing when the page is shown, and the page's own TCP receive path:
// replies are taken only while the read-back has enabled them, and every byte is logged.

#include "app/dialog_boxes.h"
#include "link/app_state.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "matrix/page_texts.h"

namespace mc {

using namespace matrix;

namespace {
constexpr int kReadbackStopBits = 2;
constexpr int kNoticeMs = 1500;
}  // namespace

// In TCP mode the main window has just connected this page; in serial mode the page takes
// the port over with two stop bits, which stay from then on.
void CMatrixPage::StartReadback() {
    if (state_.TcpMode()) {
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
    Ask(BuildFrame(command::kRoutingQuery, static_cast<std::uint8_t>(k)), OutputNumber(k)->queryExchange);
}

// Bytes beyond the first frame of one read are dropped with the buffer; while replies are
// not enabled nothing is kept or logged at all.
void CMatrixPage::OnTcpReadable() {
    TcpSocket& socket = *state_.tcpSocket;
    if (!tcpRxEnabled) return TcpFrameBuffer::Discard(socket);
    const std::optional<CommandFrame> frame = tcpRx_.Receive(socket, [this](std::uint8_t b, std::size_t count) {
        AppendItemText(kReceivedLog, HexByteText(b));
        if (count % kFrameSize == 0) AppendItemText(kReceivedLog, "\r\n");
    });
    if (frame && HasFrameStart(*frame) && state_.TcpMode()) OnReply({*frame, Path::Tcp, 0});
}

}  // namespace mc
