#include "app/notice_dlg.h"

namespace mc {

// Template numbers of the three boxes are the program's own.
const BoxLook CNoticeDlg::kLook{133, 50, Rect{1, 17, 131, 32}, 5, 5, 190, true, BoxPlacement::CentredOnMainClient};

CNoticeDlg::CNoticeDlg(EventLoop& loop) : CBoxDlg(loop, 201, kLook) {}

void CNoticeDlg::Open(std::string_view text) {
    if (IsOpen()) return;
    ShowText(text);
    Record(TraceKind::NoticeOpened, text);
    RunBox();
}

void CNoticeDlg::Close() {
    if (!IsOpen()) return;
    Record(TraceKind::NoticeClosed);
    EndBox();
}

}  // namespace mc
