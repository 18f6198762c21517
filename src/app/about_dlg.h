#pragma once
// The About box (template 100). Unlike every other window it does not swallow Enter, Escape
// and Space: the view's default dialog keys close it (OK / cancel).

#include "platform/window.h"

namespace mc {

class CAboutDlg : public Window {
public:
    static constexpr int kOkId = 1;
    static constexpr int kTextId = 1001;
    static constexpr int kIconId = 2000;
    static const DialogTemplate& AboutTemplate();

    explicit CAboutDlg(EventLoop& loop) : Window(loop) {}

    // Runs the box modally until OK (or the view's Escape, through EndDialog).
    void Open();

protected:
    void OnCommand(int controlId, int code) override;
    bool SwallowsKey(int) const override { return false; }
};

}  // namespace mc
