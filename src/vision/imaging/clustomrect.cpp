/*
 * Keeps a rectangular region in two coordinate systems. Drawing, hit tests and resizing work on
 * the screen corners, while UpdateMask reads the image box that setImageRect derives from them.
 * Resize leaves that box alone, so setImageRect must run again before a mask is taken.
 */
#include "vision/imaging/clustomrect.h"

#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"

#include <QPainter>
#include <cmath>

using namespace ShapeGeometry;

void ClustomRect::setImageRect()
{
    const QRect r = Normalised(rect);
    const bool inX = ClipSpan(std::round(ImageX(r.left())), std::round(ImageX(r.right())), gImageW, &left, &right);
    const bool inY = ClipSpan(std::round(ImageY(r.top())), std::round(ImageY(r.bottom())), gImageH, &top, &bottom);
    // Missing the image on one axis empties both, so ImageBox gets width and height -1 - 0 + 1 =
    // 0.
    if (!inX || !inY) {
        left = top = 0;
        right = bottom = -1;
    }
}

cv::Mat ClustomRect::UpdateMask() const
{
    if (right < left || bottom < top)
        return cv::Mat();
    return cv::Mat(bottom - top + 1, right - left + 1, CV_8UC1, cv::Scalar(255));
}

void ClustomRect::Draw(QPainter& painter) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(Normalised(rect));
    if (selected)
        DrawCtrlPoints(painter, rect);
    painter.restore();
}

bool ClustomRect::Contains(QPoint p) const
{
    return Normalised(rect).contains(p);
}

bool ClustomRect::PtInCtrl(QPoint p, int* ctrl) const
{
    return HitCtrl(rect, p, ctrl);
}

void ClustomRect::Resize(int ctrl, QPoint from, QPoint to)
{
    ResizeBox(&rect, ctrl, from, to);
}

QRectF ClustomRect::DrawnExtent() const
{
    // With corners at 10 and 20, width() is 11 and the extent runs from 10 to 22 before the
    // outline margin.
    const QRect r = Normalised(rect);
    // drawRect of a whole-unit rectangle covers one unit more to the right and below.
    QRectF extent = QRectF(r.left(), r.top(), r.width() + 1, r.height() + 1)
                        .adjusted(-kOutlineReach, -kOutlineReach, kOutlineReach, kOutlineReach);
    if (selected)
        extent |= CtrlPointsExtent(rect);
    return extent;
}
