/*
 * Paints the icons as vector shapes and hands them out as pixmaps or multi-size icons. A table
 * maps an icon number to a drawing function, which IconPixmap calls with a painter and a centred
 * square, unless Qt's pixmap cache already holds that icon at that size. IconFor builds its sizes
 * through the same path, so they share the cache. The drawing functions set the pen and brush they
 * need themselves and scale their shapes from the square's width.
 */
#include "qt/icon_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>
#include <iterator>

#include "app/icons.h"

namespace mc {
namespace {

using Draw = void (*)(QPainter&, const QRectF&);

const QColor kTitleBlue(30, 144, 225);

// Round caps reach half the pen's width past both ends of a line, so strokes come out slightly
// longer than their coordinates say.
QPen RoundPen(const QColor& color, qreal width) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Four inputs crossing to four outputs on a blue tile.
void DrawProgram(QPainter& p, const QRectF& r) {
    // The width stands for the height too in these measures, which holds because IconPixmap passes
    // a square.
    const qreal s = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(kTitleBlue.darker(115));
    p.drawRoundedRect(r.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), s * 0.18, s * 0.18);
    const qreal left = r.left() + s * 0.22, right = r.right() - s * 0.22;
    // Rows 0 to 3 lie at 0.22, 0.407, 0.594 and 0.781 of the height, about the same span as the
    // two columns at 0.22 and 0.78.
    auto row = [&](int i) { return r.top() + s * (0.22 + 0.187 * i); };
    p.setPen(RoundPen(QColor(255, 255, 255, 170), std::max<qreal>(1.0, s * 0.05)));
    // Row i on the left runs to row 3 - i on the right, so all four lines cross in the middle.
    // They are drawn before the dots, which then cover their ends.
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(left, row(i)), QPointF(right, row(3 - i)));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal dot = s * 0.07;
    for (int i = 0; i < 4; ++i) {
        p.drawEllipse(QPointF(left, row(i)), dot, dot);
        p.drawEllipse(QPointF(right, row(i)), dot, dot);
    }
}

// In a 20-pixel square m is 6, so both strokes run between 6 and 14 with a 2-pixel pen. Below 15
// pixels the pen stays at 1.5, so that the cross does not fade at small sizes.
void DrawCross(QPainter& p, const QRectF& r, const QColor& color) {
    const qreal m = r.width() * 0.3;
    p.setPen(RoundPen(color, std::max<qreal>(1.5, r.width() * 0.1)));
    p.drawLine(r.topLeft() + QPointF(m, m), r.bottomRight() - QPointF(m, m));
    p.drawLine(r.topRight() + QPointF(-m, m), r.bottomLeft() + QPointF(m, -m));
}

// The bar sits below the middle: in a 20-pixel square it runs from 5.6 to 14.4 at height 13.
void DrawBar(QPainter& p, const QRectF& r, const QColor& color) {
    const qreal m = r.width() * 0.28;
    p.setPen(RoundPen(color, std::max<qreal>(1.5, r.width() * 0.1)));
    p.drawLine(QPointF(r.left() + m, r.center().y() + r.height() * 0.15),
               QPointF(r.right() - m, r.center().y() + r.height() * 0.15));
}

// Fills the background, so it has to be drawn before the white symbol that goes on top.
void DrawHoverTile(QPainter& p, const QRectF& r, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.width() * 0.15, r.width() * 0.15);
}

void DrawCloseNormal(QPainter& p, const QRectF& r) { DrawCross(p, r, Qt::white); }
void DrawCloseHot(QPainter& p, const QRectF& r) {
    DrawHoverTile(p, r, QColor(220, 50, 40));
    DrawCross(p, r, Qt::white);
}
void DrawMinimizeNormal(QPainter& p, const QRectF& r) { DrawBar(p, r, Qt::white); }
void DrawMinimizeHot(QPainter& p, const QRectF& r) {
    DrawHoverTile(p, r, QColor(90, 180, 240));
    DrawBar(p, r, Qt::white);
}

// The tip lies at half height on the side pointed to and the upright edge on the other; in a
// 50-pixel square the triangle spans 11 to 39 both ways.
void DrawTriangle(QPainter& p, const QRectF& r, bool pointsLeft) {
    const qreal m = r.width() * 0.22;
    const QRectF t = r.adjusted(m, m, -m, -m);
    QPainterPath path;
    if (pointsLeft) {
        path.moveTo(t.left(), t.center().y());
        path.lineTo(t.right(), t.top());
        path.lineTo(t.right(), t.bottom());
    } else {
        path.moveTo(t.right(), t.center().y());
        path.lineTo(t.left(), t.top());
        path.lineTo(t.left(), t.bottom());
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawPath(path);
}
void DrawLeftTriangle(QPainter& p, const QRectF& r) { DrawTriangle(p, r, true); }
void DrawRightTriangle(QPainter& p, const QRectF& r) { DrawTriangle(p, r, false); }

// Two plug halves: joined and green when connected, apart and red when not.
void DrawPlugs(QPainter& p, const QRectF& r, bool joined) {
    const qreal s = r.width();
    const QColor color = joined ? QColor(20, 170, 60) : QColor(210, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(color.lighter(170));
    p.drawEllipse(r.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
    // The gap shortens the left half and moves the right one outwards. In a 100-pixel square the
    // halves span 16 to 36 and 50 to 70 when joined, 16 to 28 and 58 to 78 when apart; the two
    // lines between them grow from 14 to 30 pixels to match.
    const qreal gap = joined ? 0.0 : s * 0.08;
    const qreal cy = r.center().y();
    p.setBrush(color);
    p.drawRect(QRectF(r.left() + s * 0.16, cy - s * 0.15, s * 0.2 - gap, s * 0.3));
    p.drawRect(QRectF(r.center().x() + gap, cy - s * 0.15, s * 0.2, s * 0.3));
    p.setPen(RoundPen(color, std::max<qreal>(1.0, s * 0.08)));
    p.drawLine(QPointF(r.left() + s * 0.36 - gap, cy - s * 0.08), QPointF(r.center().x() + gap, cy - s * 0.08));
    p.drawLine(QPointF(r.left() + s * 0.36 - gap, cy + s * 0.08), QPointF(r.center().x() + gap, cy + s * 0.08));
    p.drawLine(QPointF(r.center().x() + s * 0.2 + gap, cy), QPointF(r.right() - s * 0.12, cy));
    // A steep slash through the centre marks the separation by shape as well as by colour.
    if (!joined) {
        p.setPen(RoundPen(color, std::max<qreal>(1.0, s * 0.06)));
        p.drawLine(QPointF(r.center().x() - s * 0.1, r.top() + s * 0.18),
                   QPointF(r.center().x() + s * 0.1, r.bottom() - s * 0.18));
    }
}
void DrawConnected(QPainter& p, const QRectF& r) { DrawPlugs(p, r, true); }
void DrawDisconnected(QPainter& p, const QRectF& r) { DrawPlugs(p, r, false); }

void DrawOpenFile(QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    p.setPen(QPen(QColor(150, 110, 20), std::max<qreal>(1.0, s * 0.04)));
    p.setBrush(QColor(235, 190, 70));
    QPainterPath back;
    back.moveTo(r.left() + s * 0.08, r.top() + s * 0.25);
    back.lineTo(r.left() + s * 0.38, r.top() + s * 0.25);
    back.lineTo(r.left() + s * 0.45, r.top() + s * 0.33);
    back.lineTo(r.right() - s * 0.12, r.top() + s * 0.33);
    back.lineTo(r.right() - s * 0.12, r.bottom() - s * 0.15);
    back.lineTo(r.left() + s * 0.08, r.bottom() - s * 0.15);
    back.closeSubpath();
    p.drawPath(back);
    // The lighter front is painted over the back and shares its bottom left corner, so the folder
    // looks open.
    p.setBrush(QColor(250, 215, 110));
    QPainterPath flap;
    flap.moveTo(r.left() + s * 0.2, r.top() + s * 0.45);
    flap.lineTo(r.right() - s * 0.02, r.top() + s * 0.45);
    flap.lineTo(r.right() - s * 0.14, r.bottom() - s * 0.15);
    flap.lineTo(r.left() + s * 0.08, r.bottom() - s * 0.15);
    flap.closeSubpath();
    p.drawPath(flap);
}

// A globe for the maker's web link.
void DrawLink(QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    const QRectF g = r.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
    p.setPen(QPen(kTitleBlue.darker(130), std::max<qreal>(1.0, s * 0.05)));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(g);
    p.setBrush(Qt::NoBrush);
    // Narrowed by 30 percent on both sides, this ellipse keeps 40 percent of the globe's width and
    // reads as a pair of meridians.
    p.drawEllipse(g.adjusted(g.width() * 0.3, 0, -g.width() * 0.3, 0));
    p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
    p.drawLine(QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()));
}

struct IconDrawing {
    int icon;
    Draw draw;
};

// An icon number without an entry here has no picture: HasIconDrawing is false, and IconPixmap and
// IconFor return empty results. Two numbers may share one drawing.
constexpr IconDrawing kDrawings[] = {
    {kIconProgram, DrawProgram},
    {kIconTitle, DrawProgram},
    {kIconLink, DrawLink},
    {kIconOpenFile, DrawOpenFile},
    {kIconCloseNormal, DrawCloseNormal},
    {kIconCloseHot, DrawCloseHot},
    {kIconMinimizeNormal, DrawMinimizeNormal},
    {kIconMinimizeHot, DrawMinimizeHot},
    {kIconDisconnected, DrawDisconnected},
    {kIconConnected, DrawConnected},
    {kIconArrowNext, DrawRightTriangle},
    {kIconArrowPrevious, DrawLeftTriangle},
};

const IconDrawing* Find(int icon) {
    const auto it = std::find_if(std::begin(kDrawings), std::end(kDrawings),
                                 [icon](const IconDrawing& d) { return d.icon == icon; });
    return it == std::end(kDrawings) ? nullptr : it;
}

}  // namespace

bool HasIconDrawing(int icon) { return Find(icon) != nullptr; }

// Drawn once a size: the same icon stands on the page twice, and skinned buttons draw theirs
// at every paint.
QPixmap IconPixmap(int icon, QSize size) {
    const IconDrawing* drawing = Find(icon);
    // A painter cannot work on a pixmap of no size, so an empty size ends here as an unknown icon
    // does.
    if (!drawing || size.isEmpty()) return {};
    // The cache is shared by the whole application, hence the prefix; width and height both count,
    // as the square's place depends on them.
    const QString key = QStringLiteral("mc-icon-%1-%2x%3").arg(icon).arg(size.width()).arg(size.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap(size);
    // A new pixmap's content is undefined; the clear fill also gives it the alpha channel that
    // leaves the surroundings see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(size.width(), size.height());
    // The largest centred square: a size of 40 by 24 gives a side of 24 starting at x 8, y 0, so
    // icons are not stretched.
    const QRectF square((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side);
    drawing->draw(painter, square);
    // Qt copies all the pixels of a pixmap that is still being painted on; ended first, the cached
    // and the returned pixmap share them.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon IconFor(int icon) {
    if (!HasIconDrawing(icon)) return {};
    QIcon result;
    for (int side : {16, 24, 32, 48}) result.addPixmap(IconPixmap(icon, QSize(side, side)));
    return result;
}

}  // namespace mc
