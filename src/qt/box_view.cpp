/*
 * Shows a CBoxDlg as a frameless, application-modal window shaped by its look: size, opacity, text
 * area, rounded corners and border. The constructor applies the look once, while the position is
 * worked out again by PlacedAt each time the box is shown.
 */
#include "qt/box_view.h"

#include <QLabel>
#include <QPainter>

#include "link/app_state.h"
#include "qt/rounded_region.h"
#include "qt/view_units.h"

namespace mc {

BoxView::BoxView(CBoxDlg& box, const AppState& state, QWidget* mainView)
    : WindowView(box, mainView), look_(box.Look()), state_(state), mainView_(mainView) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    // Maps a byte to Qt's range of 0 to 1: 255 is opaque, 51 gives 0.2.
    setWindowOpacity(look_.alpha / 255.0);
    setFixedSize(UnitsToPixels(look_.width, look_.height));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(kBoxBackColor));
    colours.setColor(QPalette::WindowText, ToQColor(kBoxTextColor));
    setPalette(colours);
    setAutoFillBackground(true);
    QFont textFont = font();
    textFont.setStretch(kTextStretch);
    setFont(textFont);
    if (auto* text = qobject_cast<QLabel*>(ControlWidget(CBoxDlg::kTextId))) {
        text->setGeometry(UnitsToPixels(look_.textRect));
        text->setAlignment(Qt::AlignCenter);
        text->setAutoFillBackground(false);
    }
    // The mask is cut from size(), so it must follow setFixedSize.
    setMask(RoundedRegion(size(), look_.cornerWidth, look_.cornerHeight));
}

QPoint BoxView::PlacedAt() const {
    const QRect main = mainView_ ? mainView_->frameGeometry() : QRect();
    switch (look_.placement) {
        case BoxPlacement::CentredOnMainClient: {
            const Rect& r = state_.mainClientRect;
            // For a client area from (100, 50) to (500, 350) the centre is (300, 200); a box of
            // 200 by 80 then goes to (200, 160).
            const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return centre - QPoint(width() / 2, height() / 2);
        }
        case BoxPlacement::TemplatePosition:
            return main.topLeft() + QPoint(UnitsToPixelsX(look_.x), UnitsToPixelsY(look_.y));
        case BoxPlacement::CentredOverMain:
            break;
    }
    return main.center() - QPoint(width() / 2, height() / 2);
}

void BoxView::WindowShown(Window&, bool visible) {
    // Moves before showing, so the box does not appear at its old place first.
    if (visible) move(PlacedAt());
    setVisible(visible);
}

void BoxView::paintEvent(QPaintEvent*) {
    if (!look_.border) return;
    QPainter painter(this);
    painter.setPen(QColor(128, 128, 128));
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel line on pixel centres, inside the widget.
    // drawRoundedRect takes radii, hence the halved corner sizes.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look_.cornerWidth / 2.0,
                            look_.cornerHeight / 2.0);
}

}  // namespace mc
