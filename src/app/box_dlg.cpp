#include "app/box_dlg.h"

#include <string>

namespace mc {

namespace {

DialogTemplate BoxTemplate(int resourceId, const BoxLook& look) {
    DialogTemplate t;
    t.resourceId = resourceId;
    t.width = look.width;
    t.height = look.height;
    t.controls.push_back(ControlTemplate{CBoxDlg::kTextId, ControlKind::Label, "", look.textRect, CtlCentered});
    return t;
}

}  // namespace

CBoxDlg::CBoxDlg(EventLoop& loop, int resourceId, const BoxLook& look) : Window(loop), look_(look) {
    Create(BoxTemplate(resourceId, look));
}

void CBoxDlg::RunBox() {
    if (InModal()) {
        reopen_ = true;
        closing_ = false;
        Show();
        return;
    }
    do {
        reopen_ = false;
        closing_ = false;
        DoModal();
    } while (reopen_);
}

// Hidden at once: its loop returns only after every box opened above it has closed, and
// until then the operator would still see it under them.
void CBoxDlg::EndBox() {
    closing_ = true;
    reopen_ = false;
    EndDialog();
    Hide();
}

void CBoxDlg::Record(TraceKind kind, std::string_view text) const {
    if (TraceSink* trace = Loop().GetTrace()) trace->Record(kind, std::string(text));
}

}  // namespace mc
