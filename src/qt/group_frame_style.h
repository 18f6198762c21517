#pragma once
// The application's style with the group box frame painted rather than drawn from the
// style's picture: reading that picture loads every image-format plugin at the first paint
// (gif, ico, jpeg), which the program has no other use for.

#include <QProxyStyle>

namespace mc {

class GroupFrameStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace mc
