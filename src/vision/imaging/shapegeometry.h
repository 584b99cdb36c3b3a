#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>

class QPainter;

// Geometry shared by the region shapes: the mapping from screen units (the view at
// zoom 1, gShowW x gShowH) to image pixels (gImageW x gImageH), and the eight
// control points of a shape's screen box.
//
// Control points are numbered in raster order around the box, the centre left out:
//     0 1 2
//     3   4
//     5 6 7
// so 0 and 7 sit on the main diagonal, 1 and 6 move vertically, 3 and 4
// horizontally, 2 and 5 on the anti-diagonal (the view picks its cursors this way).
namespace ShapeGeometry {

constexpr int kCtrlCount = 8;
// Half the side of the square in which a press counts as "on" a control point. A
// finger on the panel is wide, but a small shape must keep an inner part that moves
// it, so the reach shrinks to a quarter of the shorter side (never below 3).
constexpr int kCtrlReach = 10;
// A resize never makes a box narrower than this (screen units), so it cannot turn over.
constexpr int kMinExtent = 4;

// Image coordinate of a screen coordinate (unrounded).
double ImageX(double screenX);
double ImageY(double screenY);

// The corners of r in order (x1 <= x2, y1 <= y2), whatever order they were set in.
QRect Normalised(const QRect& r);

QPoint CtrlPoint(const QRect& box, int index);

// True when p lies on one of the box's control points; *ctrl receives its index.
bool HitCtrl(const QRect& box, QPoint p, int* ctrl);

// Moves the edges that control point ctrl stands for by to - from. The box comes
// back normalised and at least kMinExtent wide and high.
void ResizeBox(QRect* box, int ctrl, QPoint from, QPoint to);

// Small filled squares on the control points, in the painter's pen colour: each covers
// kCtrlSquareHalf units on every side of its point.
constexpr int kCtrlSquareHalf = 3;
void DrawCtrlPoints(QPainter& painter, const QRect& box);
// What DrawCtrlPoints paints for the box, in the painter's units.
QRectF CtrlPointsExtent(const QRect& box);
// How far an outline drawn by the shapes reaches beyond its geometry: half the pen's
// width, with room for the rasteriser's rounding.
constexpr double kOutlineReach = 1.0;

// Inclusive image box of the span [lo, hi] (image pixels, any real values) clipped to
// 0..limit-1; returns false when nothing of it lies in the image.
bool ClipSpan(double lo, double hi, int limit, int* first, int* last);

}  // namespace ShapeGeometry
