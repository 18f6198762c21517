#pragma once
// The common shape of the notice, the wait box and the configuring dialog: no caption,
// black background, white text on a transparent background, a rounded region, a constant
// alpha, one centred line of text. The view reads Look() to draw them.

#include <string_view>

#include "platform/trace_sink.h"
#include "platform/window.h"

namespace mc {

enum class BoxPlacement {
    CentredOnMainClient,  // on AppState::mainClientRect, as the main window last recorded it
    TemplatePosition,     // at (x, y) dialog units from the main window's top left
    CentredOverMain,      // centred over the main window
};

struct BoxLook {
    int width = 0, height = 0;  // dialog units, template font "System" 10
    Rect textRect;              // dialog units
    int cornerWidth = 0, cornerHeight = 0;  // rounded region ellipse, pixels
    int alpha = 255;
    bool border = false;        // thin border
    BoxPlacement placement = BoxPlacement::CentredOverMain;
    int x = 0, y = 0;           // TemplatePosition only
};

inline constexpr Color kBoxBackColor = Rgb(0, 0, 0);
inline constexpr Color kBoxTextColor = Rgb(255, 255, 255);

class CBoxDlg : public Window {
public:
    // The one text control of every box.
    static constexpr int kTextId = 1000;

    CBoxDlg(EventLoop& loop, int resourceId, const BoxLook& look);

    const BoxLook& Look() const { return look_; }
    const std::string& Text() const { return ItemText(kTextId); }
    // Open from the operator's view: a box whose close is still unwinding is not.
    bool IsOpen() const { return InModal() && !closing_; }

protected:
    void ShowText(std::string_view text) { SetItemText(kTextId, text); }
    // Runs the nested loop until EndBox. Opening again while a close is still unwinding
    // (a handler closes the box and opens it anew before its loop has returned) makes that
    // loop show the box once more instead of losing the second opening; that second call
    // returns at once, the box staying open until the next EndBox.
    void RunBox();
    void EndBox();
    // Into the loop's trace, when there is one.
    void Record(TraceKind kind, std::string_view text = {}) const;

private:
    const BoxLook& look_;
    bool closing_ = false;
    bool reopen_ = false;
};

}  // namespace mc
