/*
 * Draws the model's text one cell per character: SegmentsOf turns a character into a bit mask and
 * DrawGlyph paints all seven segments, the unlit ones as a faint shade of the lit colour. The
 * model drives repainting through the handler set in the constructor, which leads to ModelChanged
 * and a scheduled paint.
 */
#include "qt/segment_display_widget.h"

#include <QPainter>
#include <QPolygonF>
#include <cctype>

#include "qt/view_units.h"

namespace mc {
namespace {

// Bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
struct Glyph {
    char c;
    // Bit 0 is a and bit 6 is g. '2' is 0x5B, binary 1011011, which lights a, b, d, e and g and
    // leaves c and f dark.
    unsigned segments;
};
// Some characters share a shape, such as '5' and 'S'. K, V, W, X and Z have no entry and come out
// blank.
constexpr Glyph kGlyphs[] = {
    {'0', 0x3F}, {'1', 0x06}, {'2', 0x5B}, {'3', 0x4F}, {'4', 0x66}, {'5', 0x6D}, {'6', 0x7D},
    {'7', 0x07}, {'8', 0x7F}, {'9', 0x6F}, {'A', 0x77}, {'B', 0x7C}, {'C', 0x39}, {'D', 0x5E},
    {'E', 0x79}, {'F', 0x71}, {'G', 0x3D}, {'H', 0x76}, {'I', 0x06}, {'J', 0x1E}, {'L', 0x38},
    {'M', 0x37}, {'N', 0x54}, {'O', 0x3F}, {'P', 0x73}, {'Q', 0x67}, {'R', 0x50}, {'S', 0x6D},
    {'T', 0x78}, {'U', 0x3E}, {'Y', 0x6E}, {'-', 0x40}, {'_', 0x08},
};

// One segment as a hexagon between two points, `w` thick.
QPolygonF Segment(QPointF from, QPointF to, qreal w) {
    // Expects `from` to be left of or above `to`. From (0,0) to (10,0) with w = 2, the tips lie at
    // x = 1 and 9 and the shoulders at 2 and 8, so segments meeting at a corner keep a thin gap.
    const bool horizontal = from.y() == to.y();
    const qreal h = w / 2;
    if (horizontal)
        return QPolygonF({from + QPointF(h, 0), from + QPointF(w, -h), to + QPointF(-w, -h), to - QPointF(h, 0),
                          to + QPointF(-w, h), from + QPointF(w, h)});
    return QPolygonF({from + QPointF(0, h), from + QPointF(h, w), to + QPointF(h, -w), to - QPointF(0, h),
                      to + QPointF(-h, -w), from + QPointF(-h, w)});
}

void DrawGlyph(QPainter& p, const QRectF& cell, unsigned lit, const QColor& on, const QColor& off) {
    const qreal w = std::max<qreal>(1.5, cell.width() * 0.16);
    const qreal l = cell.left() + w / 2, r = cell.right() - w / 2;
    const qreal t = cell.top() + w / 2, b = cell.bottom() - w / 2, m = (t + b) / 2;
    // The order must match the glyph bits, because index i is lit by bit i.
    const QPolygonF segments[7] = {
        Segment({l, t}, {r, t}, w), Segment({r, t}, {r, m}, w), Segment({r, m}, {r, b}, w),
        Segment({l, b}, {r, b}, w), Segment({l, m}, {l, b}, w), Segment({l, t}, {l, m}, w),
        Segment({l, m}, {r, m}, w),
    };
    for (int i = 0; i < 7; ++i) {
        p.setBrush((lit >> i) & 1u ? on : off);
        p.drawPolygon(segments[i]);
    }
}

// Lit segments of a character; 0 (blank) for characters without a glyph.
unsigned SegmentsOf(char c) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == upper) return g.segments;
    return 0;
}

}  // namespace

SegmentDisplayWidget::SegmentDisplayWidget(CSegmentDisplay& model, QWidget* parent) : QWidget(parent), model_(model) {
    model_.SetRepaintHandler([this] { ModelChanged(); });
    TakeOverInterface(*this);
}

// The model outlives the widget, so the handler holding `this` must be taken out.
SegmentDisplayWidget::~SegmentDisplayWidget() { model_.SetRepaintHandler({}); }

QString SegmentDisplayWidget::AccessibleName() const { return ToQString(model_.Text()); }

void SegmentDisplayWidget::ModelChanged() {
    AnnounceChanges(*this);
    update();
}

void SegmentDisplayWidget::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), ToQColor(model_.BackColor()));
    const std::string& text = model_.Text();
    // Stopping here also keeps n at 1 or more for the division below.
    if (text.empty()) return;
    const QColor on = ToQColor(model_.SegmentColor());
    QColor off = on;
    off.setAlpha(28);
    p.setPen(Qt::NoPen);
    // Cells of a digit's proportions (about 1:2), centred, with a small gap between them.
    const int n = static_cast<int>(text.size());
    const qreal pad = height() * 0.12;
    const qreal cellH = height() - 2 * pad;
    // The factor 1.25 is a cell plus its gap. At 200 by 100 with four characters, pad is 12 and
    // cellH 76; the height allows 41.8 and the width 35.2, so cells are 35.2 wide with gaps of
    // 8.8, and the row of 167.2 starts at x = 16.4.
    const qreal cellW = std::min(cellH * 0.55, (width() - 2 * pad) / (n * 1.25));
    const qreal gap = cellW * 0.25;
    const qreal total = n * cellW + (n - 1) * gap;
    qreal x = (width() - total) / 2;
    for (char c : text) {
        DrawGlyph(p, QRectF(x, pad, cellW, cellH), SegmentsOf(c), on, off);
        x += cellW + gap;
    }
}

}  // namespace mc
