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
        return;
    }
    do {
        reopen_ = false;
        closing_ = false;
        DoModal();
    } while (reopen_);
}

void CBoxDlg::EndBox() {
    closing_ = true;
    reopen_ = false;
    EndDialog();
}

void CBoxDlg::Record(TraceKind kind, std::string_view text) const {
    if (Trace* trace = Loop().GetTrace()) trace->Record(kind, std::string(text));
}

}  // namespace mc
