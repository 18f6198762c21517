#pragma once
// The notice, the wait box and the configuring dialog: a frameless black box with one line
// of white centred text, rounded corners, the box's alpha, placed over the main window.
// The text is narrower than the view's other text: the boxes' fields were laid out for a
// narrow dialog font, and their longest texts ("Getting status . . .", the configuring
// success line) would otherwise be cut at both ends.

#include "app/box_dlg.h"
#include "qt/window_view.h"

namespace mc {

struct AppState;

class BoxView : public WindowView {
public:
    // Percent of the normal width; the pixel size is the view's.
    static constexpr int kTextStretch = 80;

    // `mainView` is the main window's widget (owner and reference for placement).
    BoxView(CBoxDlg& box, const AppState& state, QWidget* mainView);

    void WindowShown(Window& window, bool visible) override;

    // Top left on the screen for the box's placement rule.
    QPoint PlacedAt() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const BoxLook& look_;
    const AppState& state_;
    QWidget* mainView_;
};

}  // namespace mc
