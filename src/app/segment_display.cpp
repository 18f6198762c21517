/*
 * Holds the state the view draws a segment display from; each setter stores a new value and asks
 * for a repaint.
 */
#include "app/segment_display.h"

namespace mc {

void CSegmentDisplay::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Repaint();
}

void CSegmentDisplay::SetColors(Color segments, Color background) {
    if (segments == segments_ && background == background_) return;
    segments_ = segments;
    background_ = background;
    Repaint();
}

void CSegmentDisplay::SetStyle(int style) {
    if (style == style_) return;
    style_ = style;
    Repaint();
}

CSegmentDisplay* CSegmentDisplay::Find(const Window& owner, int controlId) {
    // Null also when another kind of skinned control has taken over the id.
    return dynamic_cast<CSegmentDisplay*>(FindAny(owner, controlId));
}

}  // namespace mc
