/*
 * Keeps a polygon as screen vertices and works out its drawing, hit tests, stretching and image
 * mask from them. Painting, control point hits and resizing use the same bounding box of the
 * vertices, so the squares seen are the ones that respond. UpdateMask relies on the box stored by
 * setImageRect, and Resize changes the vertices without refreshing it, so setImageRect must run
 * after a change of points and before the mask is taken.
 */
#include "vision/imaging/repolygon.h"

#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

using namespace ShapeGeometry;

namespace {

constexpr int kEdgeMargin = 3;       // screen units a vertex keeps from the view's edge
constexpr double kMinImageSide = 3;  // image pixels a resized polygon keeps across

// In the rectangle returned, right() and bottom() are the largest vertex coordinates themselves,
// so right() - left() is the true span while width() is one more.
QRect BoundingBox(const QVector<QPoint>& pts)
{
    return QPolygon(pts).boundingRect();
}

// setImageRect and UpdateMask both round through here, so the contour and the box that holds it
// agree to the pixel.
std::vector<cv::Point> ImageVertices(const QVector<QPoint>& pts)
{
    std::vector<cv::Point> out;
    out.reserve(pts.size());
    for (const QPoint& p : pts)
        out.emplace_back(int(std::lround(ImageX(p.x()))), int(std::lround(ImageY(p.y()))));
    return out;
}

// Maps v linearly from the old span to the new: 15 in 10..20 goes to 25 in 10..40, as 10 + 5 * 30
// / 10.
int Stretch(int v, int oldLo, int oldHi, int newLo, int newHi)
{
    // Vertices on one line leave no span to divide by, so they follow the low edge.
    if (oldHi == oldLo)
        return v + (newLo - oldLo);
    return int(std::lround(newLo + double(v - oldLo) * (newHi - newLo) / double(oldHi - oldLo)));
}

}  // namespace

RePolygon::RePolygon(int n, const QPoint* pts)
{
    n = std::clamp(n, 0, kMaxPoints);
    if (pts && n > 0)
        points = QVector<QPoint>(pts, pts + n);
}

void RePolygon::setImageRect()
{
    left = top = 0;
    right = bottom = -1;
    if (points.isEmpty())
        return;
    const std::vector<cv::Point> v = ImageVertices(points);
    int minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const cv::Point& p : v) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    int l, r, t, b;
    // Locals take the result because ClipSpan writes even when it returns false; the fields then
    // keep the empty box set above.
    if (!ClipSpan(minX, maxX, gImageW, &l, &r) || !ClipSpan(minY, maxY, gImageH, &t, &b))
        return;
    left = l;
    right = r;
    top = t;
    bottom = b;
}

cv::Mat RePolygon::UpdateMask() const
{
    if (right < left || bottom < top || points.isEmpty())
        return cv::Mat();
    cv::Mat mask(bottom - top + 1, right - left + 1, CV_8UC1, cv::Scalar(0));
    std::vector<cv::Point> v = ImageVertices(points);
    for (cv::Point& p : v)
        p -= cv::Point(left, top);
    const cv::Point* contour = v.data();
    const int n = int(v.size());
    cv::fillPoly(mask, &contour, &n, 1, cv::Scalar(255), cv::LINE_8);
    return mask;
}

void RePolygon::Draw(QPainter& painter) const
{
    if (points.isEmpty())
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (points.size() < 3)
        painter.drawPolyline(points.constData(), int(points.size()));
    else
        painter.drawPolygon(points.constData(), int(points.size()), Qt::OddEvenFill);
    if (selected)
        DrawCtrlPoints(painter, BoundingBox(points));
    painter.restore();
}

bool RePolygon::Contains(QPoint p) const
{
    if (points.size() < 3)
        return false;
    return QPolygon(points).containsPoint(p, Qt::OddEvenFill);
}

bool RePolygon::PtInCtrl(QPoint p, int* ctrl) const
{
    if (points.isEmpty())
        return false;
    return HitCtrl(BoundingBox(points), p, ctrl);
}

bool RePolygon::Resize(int ctrl, QPoint from, QPoint to, float aw, float ah)
{
    if (points.isEmpty() || ctrl < 0 || ctrl >= kCtrlCount)
        return false;
    const QRect oldBox = BoundingBox(points);
    QRect newBox = oldBox;
    ResizeBox(&newBox, ctrl, from, to);
    const double sx = aw > 0 ? aw : 1.0, sy = ah > 0 ? ah : 1.0;
    // Shrinking below the minimum is refused; a polygon already that small may grow.
    const int oldW = oldBox.right() - oldBox.left(), newW = newBox.right() - newBox.left();
    const int oldH = oldBox.bottom() - oldBox.top(), newH = newBox.bottom() - newBox.top();
    // With 2 screen units per image pixel, a width dragged from 20 to 5 comes to 2.5 pixels and is
    // refused.
    if ((newW < oldW && newW / sx < kMinImageSide) || (newH < oldH && newH / sy < kMinImageSide))
        return false;
    // The stretch runs on a copy, since a vertex late in the loop can still refuse the whole
    // change.
    QVector<QPoint> moved = points;
    for (QPoint& p : moved) {
        p.setX(Stretch(p.x(), oldBox.left(), oldBox.right(), newBox.left(), newBox.right()));
        p.setY(Stretch(p.y(), oldBox.top(), oldBox.bottom(), newBox.top(), newBox.bottom()));
        if (p.x() < kEdgeMargin || p.x() >= gShowW - kEdgeMargin || p.y() < kEdgeMargin
            || p.y() >= gShowH - kEdgeMargin)
            return false;
    }
    points = moved;
    return true;
}

QRectF RePolygon::DrawnExtent() const
{
    if (points.isEmpty())
        return QRectF();
    const QRect box = BoundingBox(points);
    // width() counts the last pixel too, so x 10..20 gives an extent from 9 to 22.
    QRectF extent = QRectF(box.left(), box.top(), box.width(), box.height())
                        .adjusted(-kOutlineReach, -kOutlineReach, kOutlineReach, kOutlineReach);
    if (selected)
        extent |= CtrlPointsExtent(box);
    return extent;
}
