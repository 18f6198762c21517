#include "app/about_dlg.h"

#include <string>

#include "app/icons.h"
#include "platform/program_version.h"

namespace mc {

const DialogTemplate& CAboutDlg::AboutTemplate() {
    static const DialogTemplate t{100, "About Selvane", 170, 62, {
        {kIconId, ControlKind::Icon, "", Rect{14, 14, 34, 34}, 0},
        {kTextId, ControlKind::Label, "Selvane " + std::string(kProgramVersion) + " 版", Rect{42, 14, 156, 22}, 0},
        {kOkId, ControlKind::PushButton, "OK", Rect{113, 41, 163, 55}, CtlGroupStart},
    }};
    return t;
}

void CAboutDlg::Open() {
    if (!IsCreated()) {
        Create(AboutTemplate());
        SetItemIcon(kIconId, kIconProgram);
    }
    DoModal();
}

void CAboutDlg::OnCommand(int controlId, int code) {
    if (controlId == kOkId && code == kButtonClicked) EndDialog();
}

}  // namespace mc
