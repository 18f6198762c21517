#pragma once
// Small helpers of the view tests: colours at known points of a grabbed image, whether a
// control is on screen.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/types.h"
#include "qt/window_view.h"

namespace mc::test {

inline QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The colour at a point of a grab, as "r,g,b" so failures read well.
inline std::string ColourAt(const QImage& image, QPoint at) {
    const QColor c = image.pixelColor(at);
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}
inline std::string ColourText(Color c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// Whether some pixel inside `area` is within `tolerance` of `colour` in every channel:
// text drawn in that colour shows up this way whatever the font.
inline bool HasPixelNear(const QImage& image, const QRect& area, QColor colour, int tolerance = 40) {
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// Whether a control's widget is shown: one hidden from the start has no widget until shown.
inline bool Shown(const WindowView& view, int id) {
    const QWidget* widget = view.ControlWidget(id);
    return widget && !widget->isHidden();
}

}  // namespace mc::test
