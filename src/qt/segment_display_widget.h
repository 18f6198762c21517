#pragma once
// The face of a CSegmentDisplay: its text as seven-segment digits in the model's colours.
// It repaints when the model says something changed, not otherwise. Screen readers read
// its text.

#include <QWidget>

#include "app/segment_display.h"
#include "qt/accessibility.h"

namespace mc {

class SegmentDisplayWidget : public QWidget, public AccessibleFace {
public:
    // The model must outlive the widget.
    SegmentDisplayWidget(CSegmentDisplay& model, QWidget* parent);
    ~SegmentDisplayWidget() override;

    // Paint events handled so far.
    int PaintCount() const { return paints_; }

    QAccessible::Role AccessibleRole() const override { return QAccessible::StaticText; }
    QString AccessibleName() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ModelChanged();

    CSegmentDisplay& model_;
    int paints_ = 0;
};

}  // namespace mc
