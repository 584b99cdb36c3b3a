#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

// Geometric corrections of a frame, used by the position correction.
//
// Shift convention (shared with FindShape::ShiftBack): a shift (dx, dy) moves the
// image content by +dx to the right and +dy down, dst(x + dx, y + dy) = src(x, y).
// The position correction moves a part from where FindShape found it back to where it
// was trained, so it passes shift = trained centre - found centre; a part that has not
// moved gives (0, 0) and the frame comes out unchanged.
//
// Angles are in degrees; a positive angle is a counter-clockwise turn as seen on the
// screen (y down), the sense in which FindShape reports how far a part has turned.
// TransformImage undoes such a turn: it brings the content found at centre - shift,
// turned by angle, back to centre, upright:
//     dst(p) = src(R(angle) (p - centre) + centre - shift)
// with R(a) (x, y) = (x cos a + y sin a, -x sin a + y cos a). With angle 0 it is
// MoveImage by shift.
//
// Pixels that come from outside src are 0. src and dst may be the same Mat.

// Whole frame: dst is made src's size and type.
void MoveImage(const cv::Mat& src, cv::Mat& dst, int dx, int dy);
void TransformImage(const cv::Mat& src, cv::Mat& dst, cv::Point2d shift, cv::Point2d centre, double angle);

// Only the rectangle box (frame coordinates) of the corrected frame: dst is made
// box-sized and holds exactly what the whole-frame call would put in that box,
// without the cost of correcting the rest of the frame.
void MoveImage(const cv::Mat& src, cv::Mat& dst, int dx, int dy, const cv::Rect& box);
void TransformImage(const cv::Mat& src, cv::Mat& dst, cv::Point2d shift, cv::Point2d centre, double angle,
                    const cv::Rect& box);
