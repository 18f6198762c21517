/*
 * Shows, updates and closes the wait box, tracing each change; calls that do not fit its state do
 * nothing.
 */
#include "app/wait_dlg.h"

namespace mc {

const BoxLook CWaitDlg::kLook{66, 16, Rect{0, 3, 64, 14}, 3, 3, 200, false, BoxPlacement::TemplatePosition, 125, 130};

CWaitDlg::CWaitDlg(EventLoop& loop) : CBoxDlg(loop, 202, kLook) {}

void CWaitDlg::Open(std::string_view text) {
    if (IsOpen()) return;
    ShowText(text);
    Record(TraceKind::WaitOpened, text);
    // Blocks until Close ends the box, so the text and the record come first.
    RunBox();
}

void CWaitDlg::SetText(std::string_view text) {
    if (!IsOpen()) return;
    ShowText(text);
    Record(TraceKind::WaitText, text);
}

void CWaitDlg::Close() {
    if (!IsOpen()) return;
    Record(TraceKind::WaitClosed);
    EndBox();
}

}  // namespace mc
