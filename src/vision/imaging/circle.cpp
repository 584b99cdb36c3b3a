#include "vision/imaging/circle.h"

#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"

#include <QPainter>
#include <algorithm>
#include <limits>

using namespace ShapeGeometry;

namespace {

// The scales are floats: a pixel centre exactly on the circle must not fall out by
// their rounding.
constexpr double kEdgeSlack = 1e-6;

void KeepRadiiSound(int& outer, int& inner)
{
    outer = std::max(0, outer);
    inner = std::clamp(inner, 0, std::max(0, outer - 1));
}

// A side handle's drag, after the box's side was moved (ResizeBox: the opposite side
// stays, the smallest extent holds): lo..hi is the span on the dragged axis, olo..ohi the
// one across; the view is `limit` units long on the dragged axis and `otherLimit` across.
// The sides across take the same extent around their centre, which stays, so the box is
// the circle's square and the diameter changes by the drag. An odd extent is kept as it
// is, so that a slow drag adds up pixel by pixel. The circle reaches no further than the
// view: the dragged side up to its edge, the sides across up to theirs; an extent held
// there is even, so that the circle's square keeps the opposite side.
void ResizeBySide(int& lo, int& hi, bool highSide, int& olo, int& ohi, int limit, int otherLimit)
{
    int extent = std::max(hi - lo, kMinExtent);
    const int centre = (olo + ohi) / 2;
    int room = std::numeric_limits<int>::max();
    if (limit > 0)
        room = highSide ? limit - 1 - lo : hi;
    if (otherLimit > 0)
        room = std::min(room, 2 * std::min(centre, otherLimit - 1 - centre));
    if (extent > room)
        extent = std::max(room - room % 2, kMinExtent);
    if (highSide)
        hi = lo + extent;
    else
        lo = hi - extent;
    olo = centre - extent / 2;
    ohi = olo + extent;
}

}  // namespace

void Circle::UpdateRect()
{
    KeepRadiiSound(radius, inner_radius);
    rect.setCoords(centre_x - radius, centre_y - radius, centre_x + radius, centre_y + radius);
}

void Circle::UpdateAll()
{
    const QRect b = Normalised(rect);
    centre_x = (b.left() + b.right()) / 2;
    centre_y = (b.top() + b.bottom()) / 2;
    radius = std::min(b.right() - b.left(), b.bottom() - b.top()) / 2;
    KeepRadiiSound(radius, inner_radius);
}

void Circle::setImageRect()
{
    left = top = 0;
    right = bottom = -1;
    if (radius <= 0)
        return;
    const double cx = ImageX(centre_x), cy = ImageY(centre_y);
    const double rx = ImageX(radius), ry = ImageY(radius);
    int l, r, t, b;
    if (!ClipSpan(cx - rx, cx + rx, gImageW, &l, &r) || !ClipSpan(cy - ry, cy + ry, gImageH, &t, &b))
        return;
    left = l;
    right = r;
    top = t;
    bottom = b;
}

cv::Mat Circle::UpdateMask() const
{
    if (right < left || bottom < top || radius <= 0)
        return cv::Mat();
    cv::Mat mask(bottom - top + 1, right - left + 1, CV_8UC1, cv::Scalar(0));
    const double cx = ImageX(centre_x), cy = ImageY(centre_y);
    const double rx = ImageX(radius), ry = ImageY(radius);
    const double ix = ImageX(inner_radius), iy = ImageY(inner_radius);
    for (int y = top; y <= bottom; ++y) {
        uchar* row = mask.ptr<uchar>(y - top);
        const double dy = y - cy;
        for (int x = left; x <= right; ++x) {
            const double dx = x - cx;
            if ((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) > 1.0 + kEdgeSlack)
                continue;
            if (inner_radius > 0 && (dx * dx) / (ix * ix) + (dy * dy) / (iy * iy) < 1.0 - kEdgeSlack)
                continue;
            row[x - left] = 255;
        }
    }
    return mask;
}

void Circle::Draw(QPainter& painter) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QPointF c(centre_x, centre_y);
    painter.drawEllipse(c, radius, radius);
    if (inner_radius > 0)
        painter.drawEllipse(c, inner_radius, inner_radius);
    if (selected)
        DrawCtrlPoints(painter, rect);
    painter.restore();
}

bool Circle::Contains(QPoint p) const
{
    const qint64 dx = p.x() - centre_x, dy = p.y() - centre_y;
    const qint64 d2 = dx * dx + dy * dy;
    if (d2 > qint64(radius) * radius)
        return false;
    return inner_radius <= 0 || d2 >= qint64(inner_radius) * inner_radius;
}

bool Circle::PtInCtrl(QPoint p, int* ctrl) const
{
    return HitCtrl(rect, p, ctrl);
}

void Circle::Resize(int ctrl, QPoint from, QPoint to)
{
    const bool vertical = ctrl == 1 || ctrl == 6;
    const bool horizontal = ctrl == 3 || ctrl == 4;
    // A corner gives the largest circle inside the stretched box.
    if (!vertical && !horizontal) {
        ResizeBox(&rect, ctrl, from, to);
        UpdateAll();
        return;
    }
    // A side handle changes the circle's diameter by the drag, so it works on the
    // circle's square: a box that is not square is made so first (a drag under way
    // leaves a square, with the odd extent it carries).
    const QRect b = Normalised(rect);
    if (b.right() - b.left() != b.bottom() - b.top()) {
        UpdateAll();
        UpdateRect();
    }
    ResizeBox(&rect, ctrl, from, to);
    int x1, y1, x2, y2;
    rect.getCoords(&x1, &y1, &x2, &y2);
    if (vertical)
        ResizeBySide(y1, y2, ctrl == 6, x1, x2, gShowH, gShowW);
    else
        ResizeBySide(x1, x2, ctrl == 4, y1, y2, gShowW, gShowH);
    rect.setCoords(x1, y1, x2, y2);
    UpdateAll();
}

QRectF Circle::DrawnExtent() const
{
    const double reach = radius + kOutlineReach;
    QRectF extent(centre_x - reach, centre_y - reach, 2 * reach, 2 * reach);
    if (selected)
        extent |= CtrlPointsExtent(rect);
    return extent;
}
