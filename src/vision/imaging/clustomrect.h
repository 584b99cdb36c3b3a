#pragma once

#include <QPoint>
#include <QRectF>
#include <QRect>
#include <opencv2/core/mat.hpp>

class QPainter;

// Rectangular region shape. A plain value: copy it, compare it with ==.
//
// rect holds the corners (x1, y1)-(x2, y2) in screen units of the view at zoom 1; it is
// a QRect so that CheckInRange(&shape.rect, ...) can clamp it. While a new rectangle
// is dragged open the corners may stand in any order; everything below reads them
// normalised. left..bottom is the inclusive bounding box in image pixels that
// setImageRect derives from the corners (empty: right < left).
class ClustomRect {
public:
    ClustomRect() = default;

    QRect rect;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool selected = false;

    bool operator==(const ClustomRect&) const = default;

    void setImageRect();
    // Box-sized mask (bottom-top+1 rows, right-left+1 columns), 255 everywhere; an
    // empty Mat when the box is empty.
    cv::Mat UpdateMask() const;
    // Outline in the painter's pen, control points when selected.
    void Draw(QPainter& painter) const;
    // What Draw paints, in screen units: the outline and, when selected, the control
    // squares.
    QRectF DrawnExtent() const;

    void SetSelected(bool on) { selected = on; }
    bool IsSelected() const { return selected; }

    bool Contains(QPoint p) const;
    bool PtInCtrl(QPoint p, int* ctrl) const;
    void Resize(int ctrl, QPoint from, QPoint to);

    // The image box as a cv::Rect (x = left, width = right - left + 1, ...).
    cv::Rect ImageBox() const { return cv::Rect(left, top, right - left + 1, bottom - top + 1); }
};
