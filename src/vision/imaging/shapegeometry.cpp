/*
 * Converts screen coordinates to image pixels and places, hits, drags and paints the eight control
 * points of a box. CtrlPoint alone turns an index into a position, and the hit test, the painting
 * and its extent go through it, so they stay aligned. The index HitCtrl reports is the one
 * ResizeBox takes. Nothing is stored here; the mapping reads the global scales at each call.
 */
#include "vision/imaging/shapegeometry.h"

#include "vision/imageglobals.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ShapeGeometry {

namespace {

// A zero, negative or NaN scale counts as 1, so the divisions below never divide by zero.
double Scale(float s)
{
    return s > 0.0f ? double(s) : 1.0;
}

}  // namespace

double ImageX(double screenX)
{
    return screenX / Scale(gShowAW);
}

double ImageY(double screenY)
{
    return screenY / Scale(gShowAH);
}

QRect Normalised(const QRect& r)
{
    int x1, y1, x2, y2;
    r.getCoords(&x1, &y1, &x2, &y2);
    QRect n;
    n.setCoords(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    return n;
}

QPoint CtrlPoint(const QRect& box, int index)
{
    const QRect b = Normalised(box);
    const int xs[3] = {b.left(), (b.left() + b.right()) / 2, b.right()};
    const int ys[3] = {b.top(), (b.top() + b.bottom()) / 2, b.bottom()};
    // Column and row of each index in xs and ys: index 3 is column 0, row 1, and index 4 skips the
    // centre to column 2.
    static const int col[kCtrlCount] = {0, 1, 2, 0, 2, 0, 1, 2};
    static const int row[kCtrlCount] = {0, 0, 0, 1, 1, 2, 2, 2};
    if (index < 0 || index >= kCtrlCount)
        return b.center();
    return QPoint(xs[col[index]], ys[row[index]]);
}

bool HitCtrl(const QRect& box, QPoint p, int* ctrl)
{
    const QRect b = Normalised(box);
    const int shorter = std::min(b.right() - b.left(), b.bottom() - b.top());
    // A shorter side of 20 gives a reach of 5, one of 8 is raised to 3, and one of 100 is held at
    // 10.
    const int reach = std::clamp(shorter / 4, 3, kCtrlReach);
    int best = -1;
    int bestDist = 0;
    for (int i = 0; i < kCtrlCount; ++i) {
        const QPoint c = CtrlPoint(b, i);
        const int dx = std::abs(p.x() - c.x());
        const int dy = std::abs(p.y() - c.y());
        if (dx > reach || dy > reach)
            continue;
        const int dist = dx + dy;
        // On a small box several points can be in reach; the nearest wins, and the lower index on
        // a tie.
        if (best < 0 || dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    if (best < 0)
        return false;
    if (ctrl)
        *ctrl = best;
    return true;
}

void ResizeBox(QRect* box, int ctrl, QPoint from, QPoint to)
{
    if (!box || ctrl < 0 || ctrl >= kCtrlCount)
        return;
    const QRect b = Normalised(*box);
    int x1 = b.left(), y1 = b.top(), x2 = b.right(), y2 = b.bottom();
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    const bool movesLeft = ctrl == 0 || ctrl == 3 || ctrl == 5;
    const bool movesRight = ctrl == 2 || ctrl == 4 || ctrl == 7;
    const bool movesTop = ctrl == 0 || ctrl == 1 || ctrl == 2;
    const bool movesBottom = ctrl == 5 || ctrl == 6 || ctrl == 7;
    // Only the dragged edge gives way at the minimum: with x 10..30 and dx = 25, the left edge
    // stops at 26, not 35.
    if (movesLeft)
        x1 = std::min(x1 + dx, x2 - kMinExtent);
    if (movesRight)
        x2 = std::max(x2 + dx, x1 + kMinExtent);
    if (movesTop)
        y1 = std::min(y1 + dy, y2 - kMinExtent);
    if (movesBottom)
        y2 = std::max(y2 + dy, y1 + kMinExtent);
    box->setCoords(x1, y1, x2, y2);
}

void DrawCtrlPoints(QPainter& painter, const QRect& box)
{
    const QColor colour = painter.pen().color();
    for (int i = 0; i < kCtrlCount; ++i) {
        const QPoint c = CtrlPoint(box, i);
        painter.fillRect(QRect(c.x() - kCtrlSquareHalf, c.y() - kCtrlSquareHalf, 2 * kCtrlSquareHalf + 1,
                               2 * kCtrlSquareHalf + 1),
                         colour);
    }
}

QRectF CtrlPointsExtent(const QRect& box)
{
    // The squares on the corners reach furthest; the others lie between them.
    const QPoint a = CtrlPoint(box, 0), b = CtrlPoint(box, 7);
    return QRectF(QPointF(a.x() - kCtrlSquareHalf, a.y() - kCtrlSquareHalf),
                  QPointF(b.x() + kCtrlSquareHalf + 1, b.y() + kCtrlSquareHalf + 1));
}

bool ClipSpan(double lo, double hi, int limit, int* first, int* last)
{
    if (hi < lo)
        std::swap(lo, hi);
    // Rounds inwards to whole pixels: 2.2..7.8 gives 3..7, while 2.2..2.8 gives 3..2 and so false.
    // The small tolerance keeps a bound that floating-point error has pushed just past a whole
    // pixel.
    const int a = std::max(0, int(std::ceil(lo - 1e-6)));
    const int b = std::min(limit - 1, int(std::floor(hi + 1e-6)));
    *first = a;
    *last = b;
    return a <= b;
}

}  // namespace ShapeGeometry
