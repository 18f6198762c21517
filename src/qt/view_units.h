#pragma once
// Conversions between the core's vocabulary and Qt's.
//
// Dialog units become pixels by one fixed scale, the one a 9 pt "System"-like font gives on a
// 96 dpi screen: 1.5 pixels per horizontal unit and 1.625 per vertical unit. Every window
// of the view uses the same scale and a font of a fixed pixel size (9 pt at 96 dpi, a little
// condensed, as the layouts were made for narrow dialog fonts), so layouts keep their
// proportions on any screen.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <cmath>
#include <string>

#include "platform/types.h"

namespace mc {

inline constexpr double kPixelsPerUnitX = 1.5;
inline constexpr double kPixelsPerUnitY = 1.625;
inline constexpr int kViewFontPixels = 12;
inline constexpr int kViewFontStretch = 90;  // percent of the normal width

// The views' font: `base`, the application's, at the fixed size and width.
inline QFont ViewFont(QFont base) {
    base.setPixelSize(kViewFontPixels);
    base.setStretch(kViewFontStretch);
    return base;
}

inline int UnitsToPixelsX(int units) { return static_cast<int>(std::lround(units * kPixelsPerUnitX)); }
inline int UnitsToPixelsY(int units) { return static_cast<int>(std::lround(units * kPixelsPerUnitY)); }

inline QSize UnitsToPixels(int width, int height) { return {UnitsToPixelsX(width), UnitsToPixelsY(height)}; }

inline QRect UnitsToPixels(const Rect& r) {
    const int left = UnitsToPixelsX(r.left), top = UnitsToPixelsY(r.top);
    return {left, top, UnitsToPixelsX(r.right) - left, UnitsToPixelsY(r.bottom) - top};
}

inline QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace mc
