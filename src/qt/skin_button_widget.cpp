/*
 * Paints a button from its model: State reduces mouse, press and focus to one skin state, and
 * paintEvent asks the model for that state's colours and icon. Model changes arrive through the
 * repaint handler and ModelChanged, which refreshes tooltip and cursor before scheduling a paint.
 */
#include "qt/skin_button_widget.h"

#include <QPainter>

#include "qt/icon_captions.h"
#include "qt/icon_painter.h"
#include "qt/view_units.h"

namespace mc {

SkinButtonWidget::SkinButtonWidget(CSkinButton& model, QWidget* parent) : QAbstractButton(parent), model_(model) {
    setAttribute(Qt::WA_Hover);
    model_.SetRepaintHandler([this] { ModelChanged(); });
    // The handler reports only later changes, so the model's present tooltip and cursor are
    // fetched here.
    ModelChanged();
    TakeOverInterface(*this);
}

SkinButtonWidget::~SkinButtonWidget() { model_.SetRepaintHandler({}); }

SkinState SkinButtonWidget::State() const {
    // Hot wins over focus. isDown() also covers a button held with the space bar while the mouse
    // is elsewhere.
    if (underMouse() || isDown()) return SkinState::Hot;
    return hasFocus() ? SkinState::Focused : SkinState::Normal;
}

QString SkinButtonWidget::AccessibleName() const { return text().isEmpty() ? toolTip() : text(); }

void SkinButtonWidget::ModelChanged() {
    const std::string& tooltip = model_.Tooltip();
    setToolTip(tooltip.empty() ? IconCaption(model_.FirstIcon()) : ToQString(tooltip));
    if (model_.Cursor() != 0) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    // Comes after the tooltip is set, because AccessibleName falls back to it when there is no
    // caption.
    AnnounceChanges(*this);
    update();
}

void SkinButtonWidget::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void SkinButtonWidget::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

void SkinButtonWidget::paintEvent(QPaintEvent*) {
    const SkinState state = State();
    QPainter painter(this);
    QRect face = rect();
    painter.fillRect(face, ToQColor(model_.BackColor(state)));
    if (state == SkinState::Hot && model_.Border()) {
        const QColor back = ToQColor(model_.BackColor(state));
        const bool sunken = isDown();
        // Light top and left edges with dark bottom and right ones look raised; swapping them
        // while pressed looks sunken.
        painter.setPen(sunken ? back.darker(160) : back.lighter(150));
        painter.drawLine(face.topLeft(), face.topRight());
        painter.drawLine(face.topLeft(), face.bottomLeft());
        painter.setPen(sunken ? back.lighter(150) : back.darker(160));
        painter.drawLine(face.bottomLeft(), face.bottomRight());
        painter.drawLine(face.topRight(), face.bottomRight());
    }
    // Shifts only the icon or caption by a pixel; background and border are already drawn in
    // place.
    if (isDown()) face.translate(1, 1);

    // An icon button shows its icon alone, as an icon push button does; its caption stays
    // its name for screen readers. A button without an icon shows its caption.
    const int side = std::min(face.width(), face.height()) - 2;
    // A 40 by 24 face gives a side of 22, so the icon is drawn 9 pixels in and 1 down. A null
    // pixmap leads on to the caption.
    const QPixmap icon = IconPixmap(model_.IconFor(state), QSize(side, side));
    if (!icon.isNull()) {
        painter.drawPixmap(face.left() + (face.width() - side) / 2, face.top() + (face.height() - side) / 2, icon);
        return;
    }
    const QString caption = text();
    if (!caption.isEmpty()) {
        painter.setPen(isEnabled() ? ToQColor(model_.TextColor(state)) : palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, caption);
    }
}

}  // namespace mc
