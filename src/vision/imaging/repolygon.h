#pragma once

#include <QPoint>
#include <QRectF>
#include <QVector>
#include <opencv2/core/mat.hpp>

class QPainter;

// Polygon region shape. A plain value: copy it, compare it with ==.
//
// points are the vertices in screen units, at most kMaxPoints. Only the vertices the
// polygon has are stored (the vector shares its storage between copies until one of
// them changes), so the region records, 400 polygons each, stay small; the count is
// points.size(). left..bottom is the inclusive image bounding box from setImageRect.
// The control points are those of the vertices' screen bounding box.
class RePolygon {
public:
    static constexpr int kMaxPoints = 8096;

    RePolygon() = default;
    // The first n points of pts (n capped to 0..kMaxPoints).
    RePolygon(int n, const QPoint* pts);

    QVector<QPoint> points;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool selected = false;

    bool operator==(const RePolygon&) const = default;

    int Count() const { return int(points.size()); }

    void setImageRect();
    // Box-sized mask: 255 inside the polygon through the vertices' image positions
    // (rounded to whole pixels, edges included, even-odd rule), 0 elsewhere; empty
    // when the box is empty.
    cv::Mat UpdateMask() const;
    void Draw(QPainter& painter) const;
    // What Draw paints, in screen units: the outline and, when selected, the control
    // squares.
    QRectF DrawnExtent() const;

    void SetSelected(bool on) { selected = on; }
    bool IsSelected() const { return selected; }

    bool Contains(QPoint p) const;
    bool PtInCtrl(QPoint p, int* ctrl) const;
    // Stretches the vertices so that the bounding box's control point ctrl follows
    // to - from. Refused (false, nothing changed) when a vertex would come within 3
    // screen units of the view's edge (the rule of polygon moves) or when the box would
    // shrink below 3 image pixels (aw, ah: screen units per image pixel).
    bool Resize(int ctrl, QPoint from, QPoint to, float aw, float ah);
};
