#pragma once
// The program's icons, drawn in code: one table from icon number to drawing.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace mc {

// The icon's picture at `size` (device-independent pixels); a null pixmap for a number
// without a drawing.
QPixmap IconPixmap(int icon, QSize size);
// The same picture as a QIcon (for window icons and buttons); null when unknown.
QIcon IconFor(int icon);
bool HasIconDrawing(int icon);

}  // namespace mc
