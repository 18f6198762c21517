#pragma once
// The network configuration dialog on screen: a frameless window of its own over the main
// window, with the blue title strip and its close button, a rounded outline and a grey frame,
// dragged by its background. The address edits take digits and the MAC edits upper case as
// the operator types; screen readers hear each edit as its row and place ("IP Address 2").

#include <QPoint>

#include "general/net_config_dlg.h"
#include "qt/window_view.h"

namespace mc {

class NetConfigView : public WindowView {
public:
    // `owner` is the main window's view, over which the dialog is centred when shown.
    NetConfigView(CNetConfigDlg& dialog, QWidget* owner);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void NameEdits(std::span<const int> edits, int labelId);

    bool manualDrag_ = false;
    QPoint dragOffset_;
};

}  // namespace mc
