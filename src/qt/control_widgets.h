#pragma once
// One Qt widget per control kind, and how a control's state is put on it.

#include <QWidget>
#include <optional>

#include "platform/controls.h"

namespace mc {

// The standard widget for `control`'s kind, placed at its rectangle.
QWidget* CreateControlWidget(const Control& control, QWidget* parent);

// Puts one aspect of the control's state on its widget (which may be a custom widget: only
// what its type supports is applied). Never emits the widget's user-input signals.
void ApplyControlState(QWidget& widget, const Control& control, ControlChange change);
void ApplyAllControlState(QWidget& widget, const Control& control);

// Text and background colours on a widget; an unset colour is the parent's.
void ApplyColors(QWidget& widget, std::optional<Color> text, std::optional<Color> back);

// The width `text` needs as the caption of a static text or standard button, beside the
// widget's own parts (check box, radio mark, frame).
int CaptionWidth(QWidget& widget, const QString& text);

// A caption that would be cut at its control's edge is drawn condensed, five percent of the
// normal width at a time, down to three quarters of it.
inline constexpr int kCondenseStep = 5;
inline constexpr int kNarrowestStretch = 75;

// A widget that draws its caption condensed itself where it would be cut: its font is left
// alone, as every other font costs a font engine of its own.
class CondensesOwnCaption {
public:
    virtual ~CondensesOwnCaption() = default;
};

// Text as Qt widgets show it: without carriage returns.
QString ControlText(const std::string& text);

}  // namespace mc
