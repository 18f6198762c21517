#pragma once
// The face of a CSegmentDisplay: its text as seven-segment digits in the model's colours.
// It repaints when the model says something changed, not otherwise.

#include <QWidget>

#include "app/segment_display.h"

namespace mc {

class SegmentDisplayWidget : public QWidget {
public:
    // The model must outlive the widget.
    SegmentDisplayWidget(CSegmentDisplay& model, QWidget* parent);
    ~SegmentDisplayWidget() override;

    // Paint events handled so far.
    int PaintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSegmentDisplay& model_;
    int paints_ = 0;
};

}  // namespace mc
