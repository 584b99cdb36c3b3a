/*
 * Checks MoveImage and TransformImage on small frames built in memory, where the right answer is
 * known without the code under test. Whole-pixel shifts are compared bit for bit with a plain
 * loop, and a quarter turn is followed through single marked pixels. The form that fills only a
 * box is compared with the same box cut from a whole-frame result. Data-driven cases pass their
 * shift, angle and box through the _data slot that runs before each test.
 */
#include "vision/imaging/transforms.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

namespace {

cv::Mat Ramp(int w, int h)
{
    cv::Mat m(h, w, CV_8UC1);
    // Values run from 1 to 250, so content is never mistaken for the zero fill. Neighbours differ
    // by 7 across and 13 down (modulo 250), so a shift wrong by one pixel shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m.at<uchar>(y, x) = uchar(1 + (x * 7 + y * 13) % 250);
    return m;
}

// dst(x + dx, y + dy) = src(x, y), zero where nothing lands.
cv::Mat Expected(const cv::Mat& src, int dx, int dy)
{
    cv::Mat e(src.size(), src.type(), cv::Scalar(0));
    for (int y = 0; y < src.rows; ++y)
        for (int x = 0; x < src.cols; ++x) {
            const int tx = x + dx, ty = y + dy;
            if (tx >= 0 && ty >= 0 && tx < src.cols && ty < src.rows)
                e.at<uchar>(ty, tx) = src.at<uchar>(y, x);
        }
    return e;
}

bool Same(const cv::Mat& a, const cv::Mat& b)
{
    // Size and type go first because cv::norm throws when they differ.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

class TestTransforms : public QObject {
    Q_OBJECT
private slots:
    void wholePixelShiftsAreExact_data();
    void wholePixelShiftsAreExact();
    void quarterTurnMapsKnownPoints();
    void boxOnlyEqualsTheWholeFrameCut_data();
    void boxOnlyEqualsTheWholeFrameCut();
    void colourFramesMoveToo();
};

void TestTransforms::wholePixelShiftsAreExact_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("none") << 0 << 0;
    // y grows downward, so -5 is up: the source pixel (0, 5) lands on (12, 0).
    QTest::newRow("right up") << 12 << -5;
    QTest::newRow("left") << -7 << 0;
    QTest::newRow("down") << 0 << 9;
    // 80 is more than the frame's 64 columns, so the expected result is all zero.
    QTest::newRow("all out") << 80 << 0;
}

void TestTransforms::wholePixelShiftsAreExact()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    const cv::Mat src = Ramp(64, 48);
    const cv::Mat expected = Expected(src, dx, dy);
    cv::Mat dst;
    MoveImage(src, dst, dx, dy);
    QVERIFY(Same(dst, expected));
    // The same through TransformImage with angle 0 (no interpolation blur).
    cv::Mat viaTransform;
    // At angle 0 the centre must have no influence; (20, 20) is just some point inside the frame.
    TransformImage(src, viaTransform, cv::Point2d(dx, dy), cv::Point2d(20, 20), 0.0);
    QVERIFY(Same(viaTransform, expected));
    // In place.
    cv::Mat inPlace = src.clone();
    // Source and destination share their pixels here, which fails if a pixel is overwritten before
    // it is read.
    MoveImage(inPlace, inPlace, dx, dy);
    QVERIFY(Same(inPlace, expected));
}

void TestTransforms::quarterTurnMapsKnownPoints()
{
    // Undoing a quarter turn counter-clockwise about (50, 40): what lay to the right of the
    // centre comes out below it, what lay above comes out to the right.
    cv::Mat src(81, 101, CV_8UC1, cv::Scalar(0));
    // at() takes row then column, so the centre (50, 40) is at(40, 50).
    src.at<uchar>(40, 50) = 100;  // the centre stays
    src.at<uchar>(40, 70) = 200;  // right by 20
    src.at<uchar>(30, 50) = 150;  // up by 10
    cv::Mat dst;
    TransformImage(src, dst, cv::Point2d(0, 0), cv::Point2d(50, 40), 90.0);
    QCOMPARE(int(dst.at<uchar>(40, 50)), 100);
    QCOMPARE(int(dst.at<uchar>(60, 50)), 200);
    QCOMPARE(int(dst.at<uchar>(40, 60)), 150);
    // A blurred turn would spread the points over their neighbours and raise this count.
    QCOMPARE(cv::countNonZero(dst), 3);
    // With a shift the content is moved first and turned about the centre afterwards:
    // the point that was at centre - shift turned lands on the centre.
    cv::Mat moved;
    // The shift takes (50, 40) to the new centre (30, 40), where it stays. (70, 40) moves to (50,
    // 40), still 20 to the right, and turns to (30, 60).
    TransformImage(src, moved, cv::Point2d(-20, 0), cv::Point2d(30, 40), 90.0);
    QCOMPARE(int(moved.at<uchar>(40, 30)), 100);
    QCOMPARE(int(moved.at<uchar>(60, 30)), 200);
}

void TestTransforms::boxOnlyEqualsTheWholeFrameCut_data()
{
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QRect>("box");
    QTest::newRow("move") << QPointF(12, -5) << 0.0 << QRect(10, 10, 30, 20);
    // The box touches the right and bottom edges. Its columns from 52 on would read source columns
    // from 64 on, so they must be zero.
    QTest::newRow("move at the edge") << QPointF(-12, 5) << 0.0 << QRect(40, 30, 24, 18);
    QTest::newRow("turn") << QPointF(3.5, -2.25) << 5.0 << QRect(10, 10, 30, 20);
    QTest::newRow("turn at the edge") << QPointF(0, 0) << -30.0 << QRect(0, 0, 64, 10);
}

void TestTransforms::boxOnlyEqualsTheWholeFrameCut()
{
    QFETCH(QPointF, shift);
    QFETCH(double, angle);
    QFETCH(QRect, box);
    const cv::Mat src = Ramp(64, 48);
    const cv::Rect r(box.x(), box.y(), box.width(), box.height());
    const cv::Point2d s(shift.x(), shift.y()), c(30, 22);
    cv::Mat whole, part;
    TransformImage(src, whole, s, c, angle);
    TransformImage(src, part, s, c, angle, r);
    QCOMPARE(part.size(), r.size());
    // One grey level of difference is allowed for rounding, as the turned rows interpolate.
    QVERIFY(cv::norm(part, whole(r), cv::NORM_INF) <= 1);
    if (angle == 0.0) {
        // The rows with angle 0 have whole-number shifts, so the casts lose nothing and the match
        // must be exact.
        MoveImage(src, part, int(s.x), int(s.y), r);
        QVERIFY(Same(part, whole(r)));
    }
}

void TestTransforms::colourFramesMoveToo()
{
    cv::Mat src(20, 30, CV_8UC4, cv::Scalar(1, 2, 3, 255));
    cv::Mat dst;
    MoveImage(src, dst, 5, 0);
    QCOMPARE(dst.type(), CV_8UC4);
    // The vacated columns 0 to 4 are zero in all four channels, the fourth included.
    QCOMPARE(dst.at<cv::Vec4b>(0, 4), cv::Vec4b(0, 0, 0, 0));
    QCOMPARE(dst.at<cv::Vec4b>(0, 5), cv::Vec4b(1, 2, 3, 255));
}

QTEST_GUILESS_MAIN(TestTransforms)
#include "test_transforms.moc"
