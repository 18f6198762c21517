#pragma once
// The wait box: an animated progress line that stays up while a page runs an exchange with
// the device; the page animates it and closes it. Used through DialogBoxes.

#include <string_view>

#include "app/box_dlg.h"

namespace mc {

class CWaitDlg : public CBoxDlg {
public:
    static const BoxLook kLook;

    explicit CWaitDlg(EventLoop& loop);

    // Shows `text` and runs the nested loop until Close.
    void Open(std::string_view text);
    // Changes the shown text while open; no effect otherwise.
    void SetText(std::string_view text);
    void Close();
};

}  // namespace mc
