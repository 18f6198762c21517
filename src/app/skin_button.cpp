/*
 * Keeps a skinned button's icons, colours, tooltip, border and cursor for the view to draw.
 * Colours sit in background and text pairs, picked by the button's state; the setters with a
 * repaint flag let a caller change several values and repaint once.
 */
#include "app/skin_button.h"

namespace mc {

CSkinButton::CSkinButton() {
    for (int slot = 0; slot < kSlotCount; ++slot) slots_[slot] = slot % 2 == 0 ? kButtonFace : kButtonText;
}

void CSkinButton::SetIcons(int first, int second) {
    firstIcon_ = first;
    secondIcon_ = second;
    Repaint();
}

bool CSkinButton::SetColor(int slot, Color color, bool repaint) {
    if (slot < 0 || slot >= kSlotCount) return false;
    slots_[slot] = color;
    if (repaint) Repaint();
    return true;
}

// Unlike the icons and colours, the tooltip asks for no repaint.
void CSkinButton::SetTooltip(std::string text) { tooltip_ = std::move(text); }

void CSkinButton::SetBorder(bool border, bool repaint) {
    border_ = border;
    if (repaint) Repaint();
}

void CSkinButton::SetCursor(int cursorId, bool repaint) {
    cursor_ = cursorId;
    if (repaint) Repaint();
}

int CSkinButton::IconFor(SkinState state) const {
    if (state == SkinState::Hot || secondIcon_ == 0) return firstIcon_;
    return secondIcon_;
}

Color CSkinButton::Slot(int slot) const { return slot >= 0 && slot < kSlotCount ? slots_[slot] : kButtonFace; }

// The background slot of a state; its text colour is one above, so Focused uses 4 and 5.
static int BackSlot(SkinState state) {
    switch (state) {
        case SkinState::Hot: return 0;
        case SkinState::Normal: return 2;
        case SkinState::Focused: return 4;
    }
    // Reached only by a value outside the enumerators, which then looks normal.
    return 2;
}

Color CSkinButton::BackColor(SkinState state) const { return slots_[BackSlot(state)]; }
Color CSkinButton::TextColor(SkinState state) const { return slots_[BackSlot(state) + 1]; }

CSkinButton* CSkinButton::Find(const Window& owner, int controlId) {
    return dynamic_cast<CSkinButton*>(FindAny(owner, controlId));
}

}  // namespace mc
