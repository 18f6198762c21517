#pragma once
// An icon push button with per-state colours and a tooltip. Clicks still reach the owner as
// the button's command (Window::Click); this is only how the button looks.

#include <array>
#include <string>

#include "app/skinned_control.h"
#include "platform/types.h"

namespace mc {

// The system's button face and button text colours: the default of every slot.
inline constexpr Color kButtonFace = Rgb(240, 240, 240);
inline constexpr Color kButtonText = Rgb(0, 0, 0);

enum class SkinState {
    Hot,      // pointer over the button, or pressed
    Normal,
    Focused,  // has the keyboard focus
};

class CSkinButton : public SkinnedControl {
public:
    // Slots in pairs (background, text): 0/1 hot, 2/3 normal, 4/5 focused.
    static constexpr int kSlotCount = 6;

    CSkinButton();

    // `second` 0: the first icon in every state.
    void SetIcons(int first, int second = 0);
    // False, and nothing changes, for a slot outside 0..5.
    bool SetColor(int slot, Color color, bool repaint = true);
    void SetTooltip(std::string text);
    // 0: no raised frame while the pointer is over the button.
    void SetBorder(bool border, bool repaint = true);
    // A cursor resource shown over the button; 0 the default cursor.
    void SetCursor(int cursorId, bool repaint = true);

    int FirstIcon() const { return firstIcon_; }
    // The icon drawn in `state`: the first while hot, otherwise the second if there is one.
    int IconFor(SkinState state) const;
    Color Slot(int slot) const;
    Color BackColor(SkinState state) const;
    Color TextColor(SkinState state) const;
    const std::string& Tooltip() const { return tooltip_; }
    bool Border() const { return border_; }
    int Cursor() const { return cursor_; }

    static CSkinButton* Find(const Window& owner, int controlId);

private:
    int firstIcon_ = 0;
    int secondIcon_ = 0;
    std::array<Color, kSlotCount> slots_;
    std::string tooltip_;
    bool border_ = true;
    int cursor_ = 0;
};

}  // namespace mc
