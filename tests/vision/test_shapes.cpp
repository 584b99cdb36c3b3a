/*
 * Checks how a rectangle, a circle or ring, and a polygon drawn on screen become boxes and masks
 * in image pixels, and how they react to mouse edits. Each test first constructs a VisionGlobals
 * with an image size and a view size; the scales gShowAW and gShowAH follow from these, so it must
 * exist before setImageRect runs. Screen geometry goes through setImageRect into the inclusive
 * edges left, top, right and bottom, and UpdateMask then fills a mask the size of that box. The
 * other tests stay in screen units and cover handles, resizing, hit tests, clamping, comparison
 * and drawing.
 */
#include "support/visionfixture.h"
#include "vision/imageglobals.h"
#include "vision/imaging/checkinrange.h"
#include "vision/imaging/circle.h"
#include "vision/imaging/clustomrect.h"
#include "vision/imaging/repolygon.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// setCoords stores both corners as given, so right and bottom are inclusive and a backwards pair
// stays backwards. The usual QRect constructor takes a size instead and puts right at x + width -
// 1.
QRect Corners(int x1, int y1, int x2, int y2)
{
    QRect r;
    r.setCoords(x1, y1, x2, y2);
    return r;
}

// The image box is computed here once, from the scales in force at the time. Callers therefore
// construct their VisionGlobals first, and a later change to rect needs another setImageRect.
ClustomRect MakeRect(int x1, int y1, int x2, int y2)
{
    ClustomRect r;
    r.rect = Corners(x1, y1, x2, y2);
    r.setImageRect();
    return r;
}

// UpdateRect comes first because it turns centre and radius into the screen box and limits the
// radii. setImageRect then fills the image edges from the finished shape.
Circle MakeCircle(int cx, int cy, int r, int inner)
{
    Circle c;
    c.centre_x = cx;
    c.centre_y = cy;
    c.radius = r;
    c.inner_radius = inner;
    c.UpdateRect();
    c.setImageRect();
    return c;
}

}  // namespace

// Qt Test runs the slots in the order declared and calls a slot once per row of its _data partner.
// Each test has its own local geometry, so none relies on what an earlier one left behind.
class TestShapes : public QObject {
    Q_OBJECT
private slots:
    void rectangleMaskIsItsWholeImageBox_data();
    void rectangleMaskIsItsWholeImageBox();
    void circleAndRingAreas_data();
    void circleAndRingAreas();
    void polygonMaskMatchesItsContour_data();
    void polygonMaskMatchesItsContour();
    void boxesAreClippedToTheImage();
    void controlPoints_data();
    void controlPoints();
    void rectangleResize_data();
    void rectangleResize();
    void circleBoxAndRadiiStayInStep();
    void polygonResizeStretchesAndRefuses();
    void containsFollowsTheShape_data();
    void containsFollowsTheShape();
    void checkInRange_data();
    void checkInRange();
    void shapesAreValuesComparedFieldByField();
    void drawOutlinesAndControlPoints();
};

// In the scaled row 51 / 0.8 = 63.75 gives 64 and 101 / 0.8 = 126.25 gives 126, while 51 / 0.75 =
// 68 and 101 / 0.75 = 134.67 gives 135. Both rounding directions are thus covered.
void TestShapes::rectangleMaskIsItsWholeImageBox_data()
{
    QTest::addColumn<int>("showW");
    QTest::addColumn<int>("showH");
    QTest::addColumn<QRect>("corners");
    QTest::addColumn<QRect>("imageBox");  // left, top, right, bottom as QRect coords
    // 1:1 view: the image box is the corner rectangle itself.
    QTest::newRow("1:1") << 1280 << 1024 << Corners(50, 50, 100, 100) << Corners(50, 50, 100, 100);
    // Corners given backwards (a drag up-left) give the same box.
    QTest::newRow("backwards") << 1280 << 1024 << Corners(100, 100, 50, 50) << Corners(50, 50, 100, 100);
    // 1024x768 view of 1280x1024: x / 0.8, y / 0.75, rounded.
    QTest::newRow("scaled") << 1024 << 768 << Corners(51, 51, 101, 101) << Corners(64, 68, 126, 135);
}

void TestShapes::rectangleMaskIsItsWholeImageBox()
{
    QFETCH(int, showW);
    QFETCH(int, showH);
    QFETCH(QRect, corners);
    QFETCH(QRect, imageBox);
    const VisionGlobals geometry({1280, 1024}, {showW, showH});
    ClustomRect r;
    r.rect = corners;
    r.setImageRect();
    QCOMPARE(Corners(r.left, r.top, r.right, r.bottom), imageBox);
    const cv::Mat mask = r.UpdateMask();
    // Edges are inclusive, hence the + 1: a box from 50 to 100 is 51 pixels wide.
    QCOMPARE(mask.cols, r.right - r.left + 1);
    QCOMPARE(mask.rows, r.bottom - r.top + 1);
    // A rectangle has no background inside its own box, so the count of set pixels must equal the
    // full area.
    QCOMPARE(cv::countNonZero(mask), mask.rows * mask.cols);
    // cv::Rect holds a size, not a last pixel, so ImageBox has to make the same + 1 conversion for
    // its box to fit the mask.
    QCOMPARE(r.ImageBox(), cv::Rect(r.left, r.top, mask.cols, mask.rows));
}

void TestShapes::circleAndRingAreas_data()
{
    QTest::addColumn<int>("showW");
    QTest::addColumn<int>("showH");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("inner");
    QTest::newRow("circle 1:1") << 1280 << 1024 << 60 << 0;
    QTest::newRow("ring 1:1") << 1280 << 1024 << 60 << 25;
    QTest::newRow("small circle 1:1") << 1280 << 1024 << 20 << 0;
    // Unequal scales: the screen circle is an ellipse in the image.
    QTest::newRow("circle as ellipse") << 1024 << 512 << 60 << 0;
    // A 1024 x 512 view of a 1280 x 1024 image has scales 0.8 and 0.5, so the outer radius 60
    // becomes 75 across and 120 down, and the inner 30 becomes 37.5 and 60.
    QTest::newRow("ring as ellipse") << 1024 << 512 << 60 << 30;
}

void TestShapes::circleAndRingAreas()
{
    QFETCH(int, showW);
    QFETCH(int, showH);
    QFETCH(int, radius);
    QFETCH(int, inner);
    const VisionGlobals geometry({1280, 1024}, {showW, showH});
    const Circle c = MakeCircle(300, 250, radius, inner);
    const cv::Mat mask = c.UpdateMask();
    QCOMPARE(mask.cols, c.right - c.left + 1);
    QCOMPARE(mask.rows, c.bottom - c.top + 1);
    // Dividing by the scale goes from screen units to image pixels. Each axis has its own scale,
    // so the area is that of an ellipse, pi * rx * ry, less the hole; for a plain circle the inner
    // term is zero.
    const double rx = radius / gShowAW, ry = radius / gShowAH;
    const double ix = inner / gShowAW, iy = inner / gShowAH;
    const double expected = M_PI * (rx * ry - ix * iy);
    const double area = cv::countNonZero(mask);
    // The 2 % margin allows for the stepped pixel outline. For radius 20 at 1:1 the ideal area is
    // about 1257, so the count may be off by about 25 pixels.
    QVERIFY2(std::abs(area - expected) <= 0.02 * expected,
             qPrintable(QString("area %1, expected %2").arg(area).arg(expected)));
    // The box is tight: every border row and column of the mask holds a pixel.
    QVERIFY(cv::countNonZero(mask.row(0)) > 0 && cv::countNonZero(mask.row(mask.rows - 1)) > 0);
    // A box one pixel too large on a side would leave an empty column there, and the size checks
    // above would not notice, since they only compare the mask with the box.
    QVERIFY(cv::countNonZero(mask.col(0)) > 0 && cv::countNonZero(mask.col(mask.cols - 1)) > 0);
    if (inner > 0) {  // the hole is empty
        // The mask starts at the box's top-left corner, so left and top are subtracted from the
        // image position of the centre. In the 1024 x 512 ring that position is (375, 500).
        const cv::Point centre(int(std::lround(300 / gShowAW)) - c.left, int(std::lround(250 / gShowAH)) - c.top);
        QCOMPARE(int(mask.at<uchar>(centre)), 0);
    }
}

void TestShapes::polygonMaskMatchesItsContour_data()
{
    QTest::addColumn<int>("showW");
    QTest::addColumn<int>("showH");
    QTest::addColumn<QVector<QPoint>>("points");
    const QVector<QPoint> triangle{{100, 100}, {400, 120}, {220, 380}};
    const QVector<QPoint> lShape{{100, 100}, {400, 100}, {400, 200}, {200, 200}, {200, 400}, {100, 400}};
    QTest::newRow("triangle 1:1") << 1280 << 1024 << triangle;
    QTest::newRow("L 1:1") << 1280 << 1024 << lShape;
    QTest::newRow("L scaled") << 1024 << 768 << lShape;
}

// The expected area is worked out independently from the vertices, so a wrong scale or a badly
// filled notch in the L shows up as a difference in area.
void TestShapes::polygonMaskMatchesItsContour()
{
    QFETCH(int, showW);
    QFETCH(int, showH);
    QFETCH(QVector<QPoint>, points);
    const VisionGlobals geometry({1280, 1024}, {showW, showH});
    RePolygon poly(int(points.size()), points.constData());
    poly.setImageRect();
    const cv::Mat mask = poly.UpdateMask();
    QCOMPARE(mask.cols, poly.right - poly.left + 1);
    QCOMPARE(mask.rows, poly.bottom - poly.top + 1);
    std::vector<cv::Point> contour;
    double perimeter = 0;
    for (const QPoint& p : points)
        contour.emplace_back(int(std::lround(p.x() / gShowAW)), int(std::lround(p.y() / gShowAH)));
    // The modulo joins the last vertex to the first. Without it the closing edge would be missing
    // from the perimeter, which for the L at 1:1 is 300 of 1200 pixels.
    for (size_t i = 0; i < contour.size(); ++i)
        perimeter += cv::norm(contour[i] - contour[(i + 1) % contour.size()]);
    // Edge pixels count as inside: the mask is the contour's area plus about half a
    // pixel along the outline.
    const double expected = cv::contourArea(contour) + perimeter / 2;
    const double area = cv::countNonZero(mask);
    // For the L at 1:1 the contour area is 50000 and half the perimeter 600, so 50600 is expected;
    // filling it with its edges included gives 50601. The 1 % margin leaves room for slanted edges
    // and rounded vertices.
    QVERIFY2(std::abs(area - expected) <= 0.01 * expected,
             qPrintable(QString("area %1, expected %2").arg(area).arg(expected)));
}

void TestShapes::boxesAreClippedToTheImage()
{
    const VisionGlobals geometry({640, 480}, {640, 480});
    // A circle hanging over the top-left corner: box and mask start at 0, 0.
    const Circle c = MakeCircle(10, 10, 40, 0);
    // Unclipped, the circle would span -30 to 50 on both axes. Only the low side is cut, so right
    // stays 50 and the mask is 51 columns wide.
    QCOMPARE(c.left, 0);
    QCOMPARE(c.top, 0);
    QCOMPARE(c.right, 50);
    const cv::Mat mask = c.UpdateMask();
    QCOMPARE(mask.cols, 51);
    // With the box starting at 0, 0, mask and image coordinates coincide, so (10, 10) is the
    // circle's centre. It would land elsewhere if the circle were shifted or squeezed to fit.
    QCOMPARE(int(mask.at<uchar>(10, 10)), 255);
    // A rectangle entirely outside the image has an empty box and an empty mask.
    const ClustomRect outside = MakeRect(700, 500, 800, 600);
    // Because edges are inclusive, right equal to left still means one column. An empty box
    // therefore needs right below left.
    QVERIFY(outside.right < outside.left);
    QVERIFY(outside.UpdateMask().empty());
    // A polygon partly outside is clipped; the part inside keeps its pixels.
    const QPoint pts[] = {{600, 400}, {700, 400}, {700, 500}, {600, 500}};
    RePolygon poly(4, pts);
    poly.setImageRect();
    QCOMPARE(poly.right, 639);
    QCOMPARE(poly.bottom, 479);
    // Columns 600 to 639 and rows 400 to 479 remain, which is 40 * 80 = 3200 pixels.
    QCOMPARE(cv::countNonZero(poly.UpdateMask()), 40 * 80);
}

// Handles are numbered row by row with the centre left out. The reach is tested per axis: (309,
// 209) is 9 off on both axes and hits although it is nearly 13 away in a straight line, while
// (311, 200) is 11 off on one axis and misses.
void TestShapes::controlPoints_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("ctrl");  // -1: not on a control point
    // Box (100, 100)-(300, 200): corners, edge middles, the centre.
    QTest::newRow("0 top-left") << QPoint(100, 100) << 0;
    QTest::newRow("1 top") << QPoint(200, 102) << 1;
    QTest::newRow("2 top-right") << QPoint(297, 98) << 2;
    QTest::newRow("3 left") << QPoint(104, 150) << 3;
    QTest::newRow("4 right") << QPoint(300, 150) << 4;
    QTest::newRow("5 bottom-left") << QPoint(100, 200) << 5;
    QTest::newRow("6 bottom") << QPoint(200, 200) << 6;
    QTest::newRow("7 bottom-right") << QPoint(309, 209) << 7;
    QTest::newRow("centre") << QPoint(200, 150) << -1;
    QTest::newRow("just beyond reach") << QPoint(311, 200) << -1;
}

// All three shapes have the same bounding box here, so one table serves them all. The handles sit
// on that box, not on the circle's line or the polygon's vertices.
void TestShapes::controlPoints()
{
    QFETCH(QPoint, press);
    QFETCH(int, ctrl);
    const VisionGlobals geometry({1280, 1024}, {1280, 1024});
    ClustomRect r = MakeRect(100, 100, 300, 200);
    Circle c;
    c.rect = Corners(100, 100, 300, 200);
    c.UpdateAll();
    const QPoint pts[] = {{100, 100}, {300, 130}, {250, 200}, {120, 180}};
    RePolygon poly(4, pts);
    int got = -1;
    QCOMPARE(r.PtInCtrl(press, &got), ctrl >= 0);
    // The index is compared only after a hit; on a miss the test asks nothing of it beyond the
    // false return.
    if (ctrl >= 0)
        QCOMPARE(got, ctrl);
    got = -1;
    QCOMPARE(c.PtInCtrl(press, &got), ctrl >= 0);
    if (ctrl >= 0)
        QCOMPARE(got, ctrl);
    got = -1;
    QCOMPARE(poly.PtInCtrl(press, &got), ctrl >= 0);
    if (ctrl >= 0)
        QCOMPARE(got, ctrl);
}

// A corner handle follows the drag on both axes, a side handle only on its own: with a drag of
// (10, 20) handle 1 moves just the top by 20 and handle 4 just the right edge by 10.
void TestShapes::rectangleResize_data()
{
    QTest::addColumn<int>("ctrl");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    const QPoint d(10, 20);
    QTest::newRow("0") << 0 << d << Corners(110, 120, 300, 200);
    QTest::newRow("1") << 1 << d << Corners(100, 120, 300, 200);
    QTest::newRow("2") << 2 << d << Corners(100, 120, 310, 200);
    QTest::newRow("3") << 3 << d << Corners(110, 100, 300, 200);
    QTest::newRow("4") << 4 << d << Corners(100, 100, 310, 200);
    QTest::newRow("5") << 5 << d << Corners(110, 100, 300, 220);
    QTest::newRow("6") << 6 << d << Corners(100, 100, 300, 220);
    QTest::newRow("7") << 7 << d << Corners(100, 100, 310, 220);
    // Dragged across the opposite edge: the box stops at its minimum, never turns over.
    QTest::newRow("7 over") << 7 << QPoint(-500, -500) << Corners(100, 100, 104, 104);
    // The dragged corner stops 4 units short of the fixed one: 300 - 4 = 296 and 200 - 4 = 196.
    QTest::newRow("0 over") << 0 << QPoint(500, 500) << Corners(296, 196, 300, 200);
}

void TestShapes::rectangleResize()
{
    QFETCH(int, ctrl);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    const VisionGlobals geometry({1280, 1024}, {1280, 1024});
    ClustomRect r = MakeRect(100, 100, 300, 200);
    // The press point is the box centre for every handle. Resize must therefore go by the
    // difference of the two points and the handle number, not by where the drag began.
    const QPoint from = QPoint(200, 150);
    r.Resize(ctrl, from, from + delta);
    QCOMPARE(r.rect, expected);
    // A circle's box follows the same corners, and its circle follows the box.
    Circle c;
    c.rect = Corners(100, 100, 300, 200);
    // The circle was given nothing but a box, so its centre and radius have to be derived from
    // that box as part of the resize.
    c.Resize(ctrl, from, from + delta);
    const bool vertical = ctrl == 1 || ctrl == 6, horizontal = ctrl == 3 || ctrl == 4;
    if (!vertical && !horizontal) {
        QCOMPARE(c.rect, expected);
        QCOMPARE(c.centre_x, (expected.left() + expected.right()) / 2);
        // The shorter side limits the circle. Handle 0 leaves a box 190 wide and 80 high, so the
        // radius is 40.
        QCOMPARE(c.radius, std::min(expected.right() - expected.left(), expected.bottom() - expected.top()) / 2);
        return;
    }
    // A side handle works on the circle in the box (centre (200, 150), radius 50): its
    // diameter changes by the drag, its opposite side and its centre across stay, and
    // the box becomes its square.
    const int grow = ctrl == 1 ? -delta.y() : ctrl == 6 ? delta.y() : ctrl == 3 ? -delta.x() : delta.x();
    // Pulling the top down by 20 gives grow = -20 and radius 40; pulling the right side out by 10
    // gives radius 55. The sign flips for top and left because moving outward there means a
    // negative delta.
    QCOMPARE(c.radius, 50 + grow / 2);
    const int opposite = ctrl == 1   ? c.centre_y + c.radius
                         : ctrl == 6 ? c.centre_y - c.radius
                         : ctrl == 3 ? c.centre_x + c.radius
                                     : c.centre_x - c.radius;
    // The starting circle spans 150 to 250 across and 100 to 200 down, and the edge facing the
    // handle must stay at its value. With handle 1 the radius 40 puts the centre at y = 160, so
    // the bottom is still 200.
    QCOMPARE(opposite, ctrl == 1 ? 200 : ctrl == 6 ? 100 : ctrl == 3 ? 250 : 150);
    QCOMPARE(vertical ? c.centre_x : c.centre_y, vertical ? 200 : 150);
    QCOMPARE(c.rect, Corners(c.centre_x - c.radius, c.centre_y - c.radius, c.centre_x + c.radius, c.centre_y + c.radius));
}

void TestShapes::circleBoxAndRadiiStayInStep()
{
    const VisionGlobals geometry({1280, 1024}, {1280, 1024});
    Circle c;
    c.centre_x = 200;
    c.centre_y = 150;
    c.radius = 30;
    c.inner_radius = 5;
    c.UpdateRect();
    QCOMPARE(c.rect, Corners(170, 120, 230, 180));
    // UpdateAll recovers centre and radius from the box and keeps the inner radius.
    c.centre_x = c.centre_y = c.radius = 0;
    // Centre and radius were zeroed, so the values checked next can only come from the box. The
    // inner radius cannot be read from a box and must survive the call.
    c.UpdateAll();
    QCOMPARE(c.centre_x, 200);
    QCOMPARE(c.centre_y, 150);
    QCOMPARE(c.radius, 30);
    QCOMPARE(c.inner_radius, 5);
    // Moving the box moves the circle.
    c.rect.translate(10, -20);
    c.UpdateAll();
    QCOMPARE(c.centre_x, 210);
    QCOMPARE(c.centre_y, 130);
    // A box dragged open unevenly holds the largest circle that fits; the box stays.
    c.rect = Corners(100, 100, 180, 140);
    c.UpdateAll();
    // UpdateAll leaves an uneven box as it is, unlike a side-handle resize, which squares it.
    QCOMPARE(c.rect, Corners(100, 100, 180, 140));
    QCOMPARE(c.radius, 20);
    QCOMPARE(c.centre_x, 140);
    // An inner radius at or above the outer one would leave no ring: it is kept below.
    c.inner_radius = 50;
    c.UpdateAll();
    // The limit is one below the outer radius, here 20 - 1 = 19.
    QCOMPARE(c.inner_radius, 19);
    c.radius = -10;
    c.UpdateRect();
    // A negative radius is raised to 0. One below that would be -1, so the inner radius needs its
    // own floor at 0.
    QCOMPARE(c.radius, 0);
    QCOMPARE(c.inner_radius, 0);
}

void TestShapes::polygonResizeStretchesAndRefuses()
{
    const VisionGlobals geometry({640, 512}, {1280, 1024});  // 2 screen units per image pixel
    const QPoint pts[] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {150, 150}};
    RePolygon poly(5, pts);
    // Dragging the right edge by +100 doubles the width about the left edge.
    QVERIFY(poly.Resize(4, QPoint(200, 150), QPoint(300, 150), gShowAW, gShowAH));
    // The width goes from 100 to 200, a factor of 2 measured from the fixed left edge at 100. The
    // inner vertex at x = 150 moves to 100 + 50 * 2 = 200, and y values stay.
    const QVector<QPoint> wider{{100, 100}, {300, 100}, {300, 200}, {100, 200}, {200, 150}};
    QCOMPARE(poly.points, wider);
    // A vertex would come within 3 units of the view's edge: nothing moves.
    RePolygon before = poly;
    // The drag would put the left edge at x = 2. A refused resize returns false and must leave
    // every vertex alone, because a half-applied stretch would distort the polygon.
    QVERIFY(!poly.Resize(0, QPoint(100, 100), QPoint(2, 50), gShowAW, gShowAH));
    QCOMPARE(poly, before);
    // Shrinking below 3 image pixels (6 screen units here) is refused, growing is not.
    const QPoint tiny[] = {{300, 300}, {310, 300}, {310, 310}};
    RePolygon small(3, tiny);
    before = small;
    // The triangle is 10 units wide, and dragging its right edge by -10 would flatten it to
    // nothing, which is under the 6 unit minimum.
    QVERIFY(!small.Resize(4, QPoint(310, 305), QPoint(300, 305), gShowAW, gShowAH));
    QCOMPARE(small, before);
    QVERIFY(small.Resize(7, QPoint(310, 310), QPoint(320, 320), gShowAW, gShowAH));
    QCOMPARE(small.points.last(), QPoint(320, 320));
    // The constructor keeps at most 8096 points.
    QVector<QPoint> many(9000, QPoint(5, 5));
    QCOMPARE(RePolygon(9000, many.constData()).Count(), RePolygon::kMaxPoints);
    // A zero count with a null pointer is valid and gives an empty polygon.
    QCOMPARE(RePolygon(0, nullptr).Count(), 0);
}

void TestShapes::containsFollowsTheShape_data()
{
    QTest::addColumn<QPoint>("p");
    QTest::addColumn<bool>("inRect");
    QTest::addColumn<bool>("inRing");
    QTest::addColumn<bool>("inPolygon");
    // Rectangle (100,100)-(300,200); ring at (200,150) radii 50/20; L-shaped polygon.
    QTest::newRow("ring centre") << QPoint(200, 150) << true << false << false;
    QTest::newRow("on the ring") << QPoint(235, 150) << true << true << false;
    QTest::newRow("L arm") << QPoint(120, 130) << true << false << true;
    QTest::newRow("L notch") << QPoint(250, 130) << true << false << false;
    // The rectangle's far corner counts as inside. The polygon is false here because its lowest
    // edge is at y = 199.
    QTest::newRow("rect corner") << QPoint(300, 200) << true << false << false;
    QTest::newRow("outside") << QPoint(400, 400) << false << false << false;
}

void TestShapes::containsFollowsTheShape()
{
    QFETCH(QPoint, p);
    QFETCH(bool, inRect);
    QFETCH(bool, inRing);
    QFETCH(bool, inPolygon);
    const VisionGlobals geometry({1280, 1024}, {1280, 1024});
    QCOMPARE(MakeRect(100, 100, 300, 200).Contains(p), inRect);
    QCOMPARE(MakeCircle(200, 150, 50, 20).Contains(p), inRing);
    // The L has a stem from x = 100 to 140 and a foot from y = 170 to 199. The point (250, 130) is
    // inside its bounding box but right of the stem and above the foot, so a mere box test would
    // fail.
    const QPoint pts[] = {{100, 100}, {140, 100}, {140, 170}, {300, 170}, {300, 199}, {100, 199}};
    QCOMPARE(RePolygon(6, pts).Contains(p), inPolygon);
}

void TestShapes::checkInRange_data()
{
    QTest::addColumn<QRect>("in");
    QTest::addColumn<bool>("move");
    QTest::addColumn<QRect>("out");
    // View 1024 x 768.
    QTest::newRow("inside") << Corners(10, 10, 100, 100) << true << Corners(10, 10, 100, 100);
    QTest::newRow("moved off left keeps size") << Corners(-30, 10, 70, 100) << true << Corners(0, 10, 100, 100);
    // Moving shifts the whole box by its overhang: 1100 - 1023 = 77 and 800 - 767 = 33, so the
    // top-left corner goes to (923, 667).
    QTest::newRow("moved off bottom-right keeps size") << Corners(1000, 700, 1100, 800) << true
                                                       << Corners(923, 667, 1023, 767);
    QTest::newRow("resized off left clamps the corner") << Corners(-30, 10, 70, 100) << false
                                                        << Corners(0, 10, 70, 100);
    QTest::newRow("resized off bottom-right") << Corners(1000, 700, 1100, 800) << false
                                              << Corners(1000, 700, 1023, 767);
    // No shift can fit a box wider than the view, so even a move has to trim it to columns 0 to
    // 1023.
    QTest::newRow("wider than the view") << Corners(-10, 0, 2000, 50) << true << Corners(0, 0, 1023, 50);
}

void TestShapes::checkInRange()
{
    QFETCH(QRect, in);
    QFETCH(bool, move);
    QFETCH(QRect, out);
    // The view is smaller than the image on purpose: the limits must be the view's 1023 and 767,
    // not the image's 1279 and 1023.
    const VisionGlobals geometry({1280, 1024}, {1024, 768});
    QRect r = in;
    // The return value reports whether the rectangle was changed, so it must be false for the row
    // that is already inside.
    QCOMPARE(CheckInRange(&r, move), in != out);
    QCOMPARE(r, out);
    int x = -5, y = 900, inside = 300;
    QVERIFY(CheckInRange(&x, 1));
    // The 0 has to select the height: 900 becomes 767, whereas under the width limit of 1023 it
    // would stay.
    QVERIFY(CheckInRange(&y, 0));
    QVERIFY(!CheckInRange(&inside, 1));
    QCOMPARE(x, 0);
    QCOMPARE(y, 767);
    QCOMPARE(inside, 300);
}

void TestShapes::shapesAreValuesComparedFieldByField()
{
    const VisionGlobals geometry({1280, 1024}, {1280, 1024});
    const QPoint pts[] = {{10, 10}, {50, 10}, {30, 40}};
    RePolygon a(3, pts);
    a.setImageRect();
    RePolygon b = a;
    QCOMPARE(b, a);
    // QVector shares its data between copies until one is written to, so this write has to detach
    // b and leave a's second point at (50, 10).
    b.points[1].rx() += 1;  // a copy changes alone
    QVERIFY(!(b == a));
    QCOMPARE(a.points[1], QPoint(50, 10));
    b = a;
    // b was made equal to a again just before, so the selection flag alone accounts for the
    // difference.
    b.SetSelected(true);
    QVERIFY(!(b == a));
    // Only the points a polygon has are stored: the record keeps 400 of them per copy.
    QVERIFY(sizeof(RePolygon) < 64);
    Circle c1 = MakeCircle(100, 100, 20, 5), c2 = c1;
    QCOMPARE(c2, c1);
    c2.inner_radius = 6;
    QVERIFY(!(c2 == c1));
    ClustomRect r1 = MakeRect(1, 2, 30, 40), r2 = r1;
    QCOMPARE(r2, r1);
    // The image edges take part in the comparison too, not only the screen rectangle.
    r2.right += 1;
    QVERIFY(!(r2 == r1));
}

void TestShapes::drawOutlinesAndControlPoints()
{
    const VisionGlobals geometry({1280, 1024}, {1280, 1024});
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::black);
    ClustomRect r = MakeRect(50, 50, 250, 150);
    {
        // The inner block ends the painter before the pixels are read, since its destructor
        // finishes the drawing on the image.
        QPainter p(&img);
        p.setPen(Qt::green);
        r.Draw(p);
    }
    const QRgb green = QColor(Qt::green).rgb();
    QCOMPARE(img.pixel(150, 50), green);   // outline
    QCOMPARE(img.pixel(150, 100), QColor(Qt::black).rgb());  // not filled
    // (52, 52) lies two pixels inside the corner, clear of the outline, so it can only turn green
    // once a handle is drawn there.
    QCOMPARE(img.pixel(52, 52), QColor(Qt::black).rgb());    // no control point yet
    r.SetSelected(true);
    {
        QPainter p(&img);
        p.setPen(Qt::green);
        r.Draw(p);
    }
    QCOMPARE(img.pixel(52, 52), green);     // control point 0
    QCOMPARE(img.pixel(152, 152), green);   // control point 6
    // A ring draws both circles.
    img.fill(Qt::black);
    const Circle c = MakeCircle(200, 150, 100, 40);
    {
        QPainter p(&img);
        p.setPen(Qt::green);
        c.Draw(p);
    }
    QCOMPARE(img.pixel(300, 150), green);
    QCOMPARE(img.pixel(240, 150), green);
    // x = 270 lies between the inner line at 200 + 40 and the outer at 200 + 100, so a black pixel
    // shows that the ring is not filled.
    QCOMPARE(img.pixel(270, 150), QColor(Qt::black).rgb());
}

// The class is declared in a source file, so its moc output has to be included after it; without
// that the meta-object code for Q_OBJECT would be missing at link time.
QTEST_MAIN(TestShapes)
#include "test_shapes.moc"
