/*
 * Checks edge measurement from the bottom up: rectangle geometry first, then the gradient profile
 * and its peak scan on plain number lists, then the whole search on drawn images. In the middle
 * part EdgeGradientProfile fills the parameter object and returns a threshold, which ScanEdgePeaks
 * needs together with the stored profile. The image tests go through clcEdgePoint, which turns a
 * rotated rectangle into a strip and edge points, or through MeasureRegionEdges, which reduces the
 * result to a count and one value. Expected positions follow from where the grey steps are placed.
 */
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "vision/measure.h"

namespace {

using Peaks = QList<float>;
using Steps = QList<QPair<int, float>>;

// Column means of a strip with grey steps: value levels[i] from position starts[i] on.
std::vector<float> StepMeans(int n, const Steps& steps, float first)
{
    std::vector<float> means(n, first);
    // Each step overwrites everything up to the end, so the steps must come in ascending order.
    // With first = 50, {{20, 100}, {50, 150}, {80, 200}} gives 50 up to index 19, 100 from 20, 150
    // from 50 and 200 from 80.
    for (const auto& step : steps) {
        for (int j = step.first; j < n; ++j)
            means[j] = step.second;
    }
    return means;
}

// The gradient call has to come first, since it writes param.profile and supplies the threshold
// for the scan. param is passed by reference so that the caller can inspect the profile and
// max_grad afterwards.
Peaks PeaksOf(const std::vector<float>& means, _EdgePointDetParam& param)
{
    const float threshold = EdgeGradientProfile(means, param);
    const std::vector<float> peaks = ScanEdgePeaks(param.profile, threshold, param.from_end);
    return Peaks(peaks.begin(), peaks.end());
}

}  // namespace

class TestMeasure : public QObject {
    Q_OBJECT
private slots:
    void rectToRotateRect_data();
    void rectToRotateRect();
    void cornerPoints();
    void distance();

    void profilePeaks_data();
    void profilePeaks();
    void scanHandMadeProfiles_data();
    void scanHandMadeProfiles();

    void measureStepImage_data();
    void measureStepImage();
    void degenerateRectangle();
    void regionMeasurement_data();
    void regionMeasurement();
};

void TestMeasure::rectToRotateRect_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("cy");
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // The centre is the box corner plus half the side in integer division: 10 + 101 / 2 = 60 and
    // 20 + 50 / 2 = 45.
    QTest::newRow("along x") << QRect(10, 20, 101, 50) << 0 << 60.0 << 45.0 << 0.0f << 101.0f << 50.0f;
    // Width means the length along the search, so searching along y swaps the two sides and turns
    // the rectangle by 90 degrees.
    QTest::newRow("along y") << QRect(10, 20, 101, 50) << 1 << 60.0 << 45.0 << 90.0f << 50.0f << 101.0f;
    QTest::newRow("any other direction is y") << QRect(10, 20, 101, 50) << 7 << 60.0 << 45.0 << 90.0f << 50.0f << 101.0f;
    QTest::newRow("negative direction is y") << QRect(0, 0, 4, 3) << -1 << 2.0 << 1.0 << 90.0f << 3.0f << 4.0f;
    QTest::newRow("odd sides halve down") << QRect(0, 0, 3, 5) << 0 << 1.0 << 2.0 << 0.0f << 3.0f << 5.0f;
}

void TestMeasure::rectToRotateRect()
{
    QFETCH(QRect, box);
    QFETCH(int, direction);
    const auto rect = Rect2RotateRect(cv::Rect(box.x(), box.y(), box.width(), box.height()), direction);
    QVERIFY(rect);
    QFETCH(double, cx);
    QFETCH(double, cy);
    QFETCH(float, angle);
    QFETCH(float, width);
    QFETCH(float, height);
    QCOMPARE(rect->cx, cx);
    QCOMPARE(rect->cy, cy);
    QCOMPARE(rect->angle, angle);
    QCOMPARE(rect->width, width);
    QCOMPARE(rect->height, height);
}

void TestMeasure::cornerPoints()
{
    RotateRectROI rect;
    rect.cx = 50;
    rect.cy = 40;
    rect.width = 20;
    rect.height = 10;
    // Deliberately the wrong size: the function must leave exactly four corners, whatever the
    // vector held before.
    std::vector<cv::Point2f> corners(9);
    getCornerPoints(&rect, corners);
    QCOMPARE(corners.size(), size_t(4));
    const cv::Point2f flat[4] = {{40, 35}, {60, 35}, {60, 45}, {40, 45}};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(cv::norm(corners[i] - flat[i]) < 1e-4, qPrintable(QString::number(i)));

    // Turned by 90 degrees the first side runs down the image.
    rect.angle = 90;
    getCornerPoints(&rect, corners);
    // A quarter turn takes an offset (x, y) from the centre to (-y, x). The first corner, at (-10,
    // -5), moves to (5, -10), which is (55, 30) in the image.
    const cv::Point2f turned[4] = {{55, 30}, {55, 50}, {45, 50}, {45, 30}};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(cv::norm(corners[i] - turned[i]) < 1e-4, qPrintable(QString::number(i)));
}

void TestMeasure::distance()
{
    QCOMPARE(DistP2P(cv::Point2d(0, 0), cv::Point2d(3, 4)), 5.0f);
    QCOMPARE(DistP2P(cv::Point2d(7.5, -2), cv::Point2d(7.5, -2)), 0.0f);
}

// Column means through gradient, minimum, smoothing and the peak scan.
void TestMeasure::profilePeaks_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("fromEnd");
    QTest::addColumn<int>("polarity");
    QTest::addColumn<int>("minGrad");
    QTest::addColumn<int>("smoothLen");
    QTest::addColumn<Peaks>("expected");
    QTest::addColumn<double>("maxGrad");

    const Steps rise = {{50, 200.0f}};
    const Steps fall = {{50, 10.0f}};
    const Steps three = {{20, 100.0f}, {50, 150.0f}, {80, 200.0f}};

    // The step differs by 200 - 50 = 150 at one sample. Smoothing over five samples spreads that
    // to 30 at positions 48 to 52, and the middle of this plateau is 50.
    QTest::newRow("single step") << rise << 0 << 0 << 0 << 5 << Peaks{50.0f} << 30.0;
    // Three equal steps of 50 leave peaks of 50 / 5 = 10; the one in the middle is dropped, as a
    // measurement needs at most two edges.
    QTest::newRow("three steps keep first and last") << three << 0 << 0 << 0 << 5 << Peaks{20.0f, 80.0f} << 10.0;
    QTest::newRow("all below the minimum gradient") << rise << 0 << 0 << 151 << 5 << Peaks{} << 0.0;
    // The minimum applies to the raw difference of 150, before smoothing lowers it to 30, and a
    // value equal to the minimum survives.
    QTest::newRow("minimum gradient at the step kept") << rise << 0 << 0 << 150 << 5 << Peaks{50.0f} << 30.0;
    QTest::newRow("falling polarity on a rise") << rise << 0 << 1 << 0 << 5 << Peaks{} << 0.0;
    QTest::newRow("falling polarity on a fall") << fall << 0 << 1 << 0 << 5 << Peaks{50.0f} << 8.0;
    QTest::newRow("rising polarity on a fall") << fall << 0 << 2 << 0 << 5 << Peaks{} << 0.0;
    QTest::newRow("rising polarity on a rise") << rise << 0 << 2 << 0 << 5 << Peaks{50.0f} << 30.0;
    // From the end the difference runs the other way: the rise reads as a fall.
    QTest::newRow("from the end") << rise << 1 << 0 << 0 << 5 << Peaks{49.0f} << 30.0;
    QTest::newRow("from the end, falling polarity") << rise << 1 << 1 << 0 << 5 << Peaks{49.0f} << 30.0;
    QTest::newRow("from the end, rising polarity") << rise << 1 << 2 << 0 << 5 << Peaks{} << 0.0;
    // Peaks are listed in scan order, so the far edge comes first. Each lies one sample lower than
    // from the start, because the difference is booked on the other side of the step.
    QTest::newRow("three steps from the end") << three << 1 << 0 << 0 << 5 << Peaks{79.0f, 19.0f} << 10.0;
    // Unsmoothed, a one-sample spike right after a quiet stretch is no peak; a ramp is.
    QTest::newRow("no smoothing, sharp step") << rise << 0 << 0 << 0 << 1 << Peaks{} << 150.0;
    // Both differences are 75, at samples 50 and 51, so the peak is their middle, 50.5.
    QTest::newRow("no smoothing, two-sample ramp") << Steps{{50, 125.0f}, {51, 200.0f}} << 0 << 0 << 0 << 1
                                                   << Peaks{50.5f} << 75.0;
}

void TestMeasure::profilePeaks()
{
    QFETCH(Steps, steps);
    QFETCH(int, fromEnd);
    QFETCH(int, polarity);
    QFETCH(int, minGrad);
    QFETCH(int, smoothLen);
    QFETCH(Peaks, expected);
    QFETCH(double, maxGrad);
    _EdgePointDetParam param;
    param.from_end = fromEnd;
    param.polarity = polarity;
    param.min_grad = minGrad;
    param.smooth_len = smoothLen;
    const std::vector<float> means = StepMeans(100, steps, 50.0f);
    QCOMPARE(PeaksOf(means, param), expected);
    QCOMPARE(param.profile.size(), size_t(100));
    // max_grad describes the profile after minimum, polarity and smoothing, which is why rows
    // whose step is filtered out expect 0.
    QCOMPARE(param.max_grad, maxGrad);
}

// Gradient profiles given directly to the scan, threshold 1.
void TestMeasure::scanHandMadeProfiles_data()
{
    QTest::addColumn<QList<double>>("profile");
    QTest::addColumn<int>("fromEnd");
    QTest::addColumn<Peaks>("expected");

    QList<double> plateau(60, 0.0);
    for (int k = 35; k < 40; ++k)
        plateau[k] = k - 33;  // rising 2..6
    for (int k = 40; k <= 43; ++k)
        plateau[k] = 9;
    // Five samples rise on one side and only one falls on the other. The result (40 + 43) / 2 =
    // 41.5 from both ends shows that uneven flanks do not pull the peak off the top.
    plateau[44] = 4;
    QTest::newRow("plateau centre") << plateau << 0 << Peaks{41.5f};
    QTest::newRow("plateau centre from the end") << plateau << 1 << Peaks{41.5f};

    // A peak with sloping flanks is one edge from either end.
    const QList<double> triangle = {0, 0, 2, 4, 8, 4, 2, 0, 0};
    QTest::newRow("triangle") << triangle << 0 << Peaks{4.0f};
    QTest::newRow("triangle from the end") << triangle << 1 << Peaks{4.0f};

    // Runs that start above the threshold or never fall.
    QTest::newRow("falling from the start gives no peak") << QList<double>{8, 6, 4, 0, 0} << 0 << Peaks{};
    // The last run is still rising when the data ends, so its highest sample, index 10, counts as
    // a peak. Together with the middle one this also shows that the scan itself drops no peaks at
    // 2, 6 and 10.
    QTest::newRow("still above at the end") << QList<double>{0, 3, 5, 2, 0, 3, 6, 2, 0, 4, 5} << 0
                                            << Peaks{2.0f, 6.0f, 10.0f};
    QTest::newRow("spike after a quiet sample") << QList<double>{0, 5, 0, 0} << 0 << Peaks{};
    // Walking backwards the values read 0, 0, 4, 5, a run that reaches the first sample without
    // falling, so index 0 is the peak.
    QTest::newRow("rising to the start from the end") << QList<double>{5, 4, 0, 0} << 1 << Peaks{0.0f};
    // Only values strictly above the threshold of 1 open a run.
    QTest::newRow("at the threshold is below") << QList<double>{0, 1, 1, 0} << 0 << Peaks{};
    QTest::newRow("empty") << QList<double>{} << 0 << Peaks{};
}

void TestMeasure::scanHandMadeProfiles()
{
    QFETCH(QList<double>, profile);
    QFETCH(int, fromEnd);
    QFETCH(Peaks, expected);
    const std::vector<double> values(profile.begin(), profile.end());
    const std::vector<float> peaks = ScanEdgePeaks(values, 1.0f, fromEnd);
    QCOMPARE(Peaks(peaks.begin(), peaks.end()), expected);
}

// A bright bar or a step drawn on a synthetic image, measured through the whole search.
// Odd box lengths pin n/2 as a real: the edge between x0 - 1 and x0 comes out at x0,
// not half a pixel further.
void TestMeasure::measureStepImage_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QRect>("bright");
    QTest::addColumn<QList<QPointF>>("expected");

    // The step lies at x = 90, and the point sits on the middle line of the box across the search:
    // y = 50 + 40 / 2 = 70.
    QTest::newRow("step along x, odd length") << QRect(40, 50, 101, 40) << 0 << QRect(90, 0, 200, 150)
                                              << QList<QPointF>{{90, 70}};
    QTest::newRow("step along x, even length") << QRect(40, 50, 100, 40) << 0 << QRect(90, 0, 200, 150)
                                               << QList<QPointF>{{90, 70}};
    QTest::newRow("step along y, odd length") << QRect(60, 30, 40, 101) << 1 << QRect(0, 80, 200, 150)
                                              << QList<QPointF>{{80, 80}};
    // Columns 70 to 109 are bright. The far edge is therefore reported at 110, the first dark
    // column, and the distance equals the bar's width of 40.
    QTest::newRow("bar along x") << QRect(30, 40, 121, 30) << 0 << QRect(70, 0, 40, 150)
                                 << QList<QPointF>{{70, 55}, {110, 55}};
    QTest::newRow("bar along y") << QRect(80, 10, 30, 120) << 1 << QRect(0, 45, 200, 30)
                                 << QList<QPointF>{{95, 45}, {95, 75}};
}

void TestMeasure::measureStepImage()
{
    QFETCH(QRect, box);
    QFETCH(int, direction);
    QFETCH(QRect, bright);
    QFETCH(QList<QPointF>, expected);

    cv::Mat image(150, 200, CV_8UC1, cv::Scalar(50));
    // The bright rectangles of some rows reach past the image; OpenCV rejects a region outside the
    // matrix, so they are cut to 200 x 150 first.
    image(cv::Rect(bright.x(), bright.y(), bright.width(), bright.height()) & cv::Rect(0, 0, 200, 150))
        .setTo(cv::Scalar(200));

    const auto rect = Rect2RotateRect(cv::Rect(box.x(), box.y(), box.width(), box.height()), direction);
    _EdgePointDetParam param;
    param.min_grad = 10;
    // param holds a plain pointer and does not own the rectangle, so rect has to outlive the
    // search.
    param.rect = rect.get();
    QVERIFY(clcEdgePoint(image, param));
    QVERIFY(param.found);
    // The strip's columns run along the search direction for either orientation, so averaging each
    // column yields the profile.
    QCOMPARE(param.strip.cols, static_cast<int>(rect->width));
    QCOMPARE(param.strip.rows, static_cast<int>(rect->height));
    QCOMPARE(int(param.edge_points.size()), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const cv::Point2d p = param.edge_points[i];
        QVERIFY2(std::abs(p.x - expected[i].x()) < 0.01 && std::abs(p.y - expected[i].y()) < 0.01,
                 qPrintable(QStringLiteral("point %1 at (%2, %3)").arg(i).arg(p.x).arg(p.y)));
    }
    if (expected.size() == 2) {
        const QPointF d = expected[1] - expected[0];
        QVERIFY(std::abs(DistP2P(param.edge_points.front(), param.edge_points.back()) -
                         std::hypot(d.x(), d.y())) < 0.01);
    }
}

void TestMeasure::degenerateRectangle()
{
    const cv::Mat image(40, 40, CV_8UC1, cv::Scalar(0));
    RotateRectROI rect;
    rect.cx = 20;
    rect.cy = 20;
    // Less than one pixel truncates to zero columns, so no strip can be cut.
    rect.width = 0.5f;
    rect.height = 10;
    _EdgePointDetParam param;
    param.rect = &rect;
    // Leftovers of an earlier search: a failed one must reset found but keep the old points, so
    // callers have to test the result before reading edge_points.
    param.edge_points = {cv::Point2d(1, 2)};
    param.found = true;
    QVERIFY(!clcEdgePoint(image, param));
    QVERIFY(!param.found);
    QVERIFY(param.strip.empty());
    QCOMPARE(param.edge_points.size(), size_t(1));

    // A flat image has no edge: false, and the earlier points stay.
    rect.width = 30;
    // param.rect still points at rect, so the new width takes effect without setting it again.
    QVERIFY(!clcEdgePoint(image, param));
    QVERIFY(!param.found);
    QCOMPARE(param.max_grad, 0.0);
    QCOMPARE(param.edge_points.size(), size_t(1));

    // A missing rectangle and, below, an empty image must each be refused with false.
    param.rect = nullptr;
    QVERIFY(!clcEdgePoint(image, param));
    param.rect = &rect;
    QVERIFY(!clcEdgePoint(cv::Mat(), param));
}

// The Dist-Measure use: 0, 1 or 2 points, the value an x or a truncated distance.
void TestMeasure::regionMeasurement_data()
{
    QTest::addColumn<QRect>("bright");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("minGrad");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");

    QTest::newRow("flat") << QRect() << 0 << 10 << 0 << 0;
    QTest::newRow("one edge: its x") << QRect(90, 0, 200, 150) << 0 << 10 << 1 << 90;
    // Off the centre along y the point stays on the centre column, x exactly 90.
    QTest::newRow("one edge along y: still its x") << QRect(0, 85, 200, 150) << 1 << 10 << 1 << 90;
    // Columns 70 to 106 are bright, which puts the edges at 70 and 107 and the distance at 37.
    // Both lie inside the measured box, which spans x from 40 to 139.
    QTest::newRow("two edges: their distance") << QRect(70, 0, 37, 150) << 0 << 10 << 2 << 37;
    // The bar differs from its surroundings by 150, below the minimum of 200, so neither edge
    // survives and the value is 0.
    QTest::newRow("edges weaker than the minimum") << QRect(70, 0, 37, 150) << 0 << 200 << 0 << 0;
}

void TestMeasure::regionMeasurement()
{
    QFETCH(QRect, bright);
    QFETCH(int, direction);
    QFETCH(int, minGrad);
    QFETCH(int, count);
    QFETCH(int, value);
    cv::Mat image(150, 200, CV_8UC1, cv::Scalar(50));
    // A null rectangle stands for a row without a bright area and leaves the image uniformly grey.
    if (!bright.isNull())
        image(cv::Rect(bright.x(), bright.y(), bright.width(), bright.height()) & cv::Rect(0, 0, 200, 150))
            .setTo(cv::Scalar(200));
    const EdgeMeasurement m = MeasureRegionEdges(image, cv::Rect(40, 40, 100, 60), direction, minGrad);
    QCOMPARE(m.count, count);
    // The count tells how to read the value: an x position for one edge, a distance for two, and 0
    // when nothing was found.
    QCOMPARE(m.value, value);
}

// The macro supplies main with an application object that needs no display. The moc include after
// it is required because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestMeasure)
#include "test_measure.moc"
