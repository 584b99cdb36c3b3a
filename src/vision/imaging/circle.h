#pragma once

#include <QPoint>
#include <QRectF>
#include <QRect>
#include <opencv2/core/mat.hpp>

class QPainter;

// Circle or ring region shape. A plain value: copy it, compare it with ==.
//
// rect is the screen box the operator drags (its control points are the box's);
// centre_x, centre_y, radius (outer) and inner_radius are in screen units. The two
// descriptions are kept in step by the caller: UpdateRect derives the box from centre
// and radii (a square), UpdateAll derives centre and outer radius from the box (the
// largest circle inside it) and keeps the inner radius. Both keep the inner radius
// within 0..radius-1, because a ring without width has no pixels to judge.
// left..bottom is the inclusive image bounding box of the circle, from setImageRect.
// In the image a circle becomes an ellipse when gShowAW and gShowAH differ.
class Circle {
public:
    Circle() = default;

    QRect rect;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int centre_x = 0;
    int centre_y = 0;
    int radius = 0;
    int inner_radius = 0;
    bool selected = false;

    bool operator==(const Circle&) const = default;

    void UpdateRect();
    void UpdateAll();

    void setImageRect();
    // Box-sized mask: 255 on the pixels whose centres lie inside the circle (outside
    // the inner circle of a ring), 0 elsewhere; empty when the box is empty.
    cv::Mat UpdateMask() const;
    void Draw(QPainter& painter) const;
    // What Draw paints, in screen units: the outline and, when selected, the control
    // squares.
    QRectF DrawnExtent() const;

    void SetSelected(bool on) { selected = on; }
    bool IsSelected() const { return selected; }

    // A point in the hole of a ring is not inside the ring.
    bool Contains(QPoint p) const;
    bool PtInCtrl(QPoint p, int* ctrl) const;
    // Resizes the box by a control point and derives the circle from it (UpdateAll). A
    // corner stretches the box and the circle is the largest inside it; a side handle
    // (1, 3, 4, 6) changes the diameter by the drag, the opposite side and the centre on
    // the other axis staying where they are.
    void Resize(int ctrl, QPoint from, QPoint to);

    cv::Rect ImageBox() const { return cv::Rect(left, top, right - left + 1, bottom - top + 1); }
};
