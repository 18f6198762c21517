#pragma once
// A static that shows its text as seven-segment digits. A setter that changes nothing asks
// for no repaint (RepaintCount shows it).

#include <string>

#include "app/skinned_control.h"
#include "platform/types.h"

namespace mc {

class CSegmentDisplay : public SkinnedControl {
public:
    void SetText(std::string text);
    void SetColors(Color segments, Color background);
    void SetStyle(int style);

    const std::string& Text() const { return text_; }
    Color SegmentColor() const { return segments_; }
    Color BackColor() const { return background_; }
    int Style() const { return style_; }

    static CSegmentDisplay* Find(const Window& owner, int controlId);

private:
    std::string text_ = "EMPTY";
    Color segments_ = Rgb(0, 255, 0);
    Color background_ = Rgb(0, 0, 0);
    int style_ = 0;
};

}  // namespace mc
