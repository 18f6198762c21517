#pragma once
// A window's shape with rounded corners, each corner a quarter of an ellipse of the given
// width and height, as the skinned windows are cut.

#include <QRegion>
#include <QSize>

namespace mc {

QRegion RoundedRegion(QSize size, int ellipseWidth, int ellipseHeight);

}  // namespace mc
