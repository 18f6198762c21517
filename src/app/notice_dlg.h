#pragma once
// The notice: one short line ("Time out!") shown modally, closed by its opener's timer or
// by the operation it reports on. Used through DialogBoxes, which keeps the AppState flags.

#include <string_view>

#include "app/box_dlg.h"

namespace mc {

class CNoticeDlg : public CBoxDlg {
public:
    static const BoxLook kLook;

    explicit CNoticeDlg(EventLoop& loop);

    // Shows `text` and runs the nested loop until Close.
    void Open(std::string_view text);
    // No effect when not open.
    void Close();
};

}  // namespace mc
