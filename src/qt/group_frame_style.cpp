#include "qt/group_frame_style.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOption>

namespace mc {
namespace {

// What the picture shows: a grey line of a fifth's opacity rounded by two pixels, from the
// second column and row below the top to the last, a fainter dark line inside it and a
// fainter shade within.
const QColor kLine(0x75, 0x75, 0x75, 0x32);
const QColor kInnerLine(0, 0, 0, 0x07);
const QColor kShade(0, 0, 0, 0x03);
constexpr qreal kCornerRadius = 2;
constexpr int kTitleGap = 3;  // between the title's line and the frame, as the base style leaves

// The frame starts below the title (or the check box), as the base style's does.
int FrameTop(const QStyle& style, const QStyleOption& option, const QWidget* widget) {
    const auto* group = qobject_cast<const QGroupBox*>(widget);
    if (group && !group->isCheckable() && group->title().isEmpty()) return kTitleGap;
    return std::max(style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), option.fontMetrics.height()) + kTitleGap;
}

}  // namespace

void GroupFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    // Only the base style whose picture this replaces; another keeps its own frame.
    if (element != PE_FrameGroupBox || baseStyle()->name() != QLatin1String("fusion")) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Lines through pixel centres.
    const QRectF frame =
        QRectF(option->rect.adjusted(1, FrameTop(*this, *option, widget) + 1, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kShade);
    painter->drawRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(kInnerLine);
    painter->drawRect(frame.adjusted(1, 1, -1, -1));
    painter->setPen(kLine);
    painter->drawRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter->restore();
}

}  // namespace mc
