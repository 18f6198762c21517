/*
 * Halves the ellipse's width and height into corner radii, then flattens the outline to
 * whole-pixel points.
 */
#include "qt/rounded_region.h"

#include <QPainterPath>
#include <QPolygon>

namespace mc {

QRegion RoundedRegion(QSize size, int ellipseWidth, int ellipseHeight) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), ellipseWidth / 2.0, ellipseHeight / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace mc
