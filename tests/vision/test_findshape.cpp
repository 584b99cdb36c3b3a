/*
 * Trains a shape model on the 300 x 300 cut-out kBox of a generated scene, then checks where the
 * model is found in shifted, turned, dimmed or partly painted variants of that scene. Each search
 * gets only a window around the box, so a found position counts from the window's corner, and
 * ShiftBack needs that corner to turn it into an image shift. The tests share one scene, made once
 * before they run, and train their own models from it. The last test covers the searches that must
 * fail.
 */
#include "support/mouldscene.h"
#include "vision/imaging/findshape.h"
#include "vision/imaging/transforms.h"

#include <QtTest>
#include <opencv2/imgproc.hpp>

namespace {

const cv::Size kFrame(640, 480);
const cv::Rect kBox(170, 90, 300, 300);
// Room for the part to move: the window becomes 400 x 400 at (120, 40), well inside the 640 x 480
// frame.
const int kMargin = 50;

cv::Point Centre(const cv::Rect& box)
{
    return cv::Point(box.x + box.width / 2, box.y + box.height / 2);
}

// The intersection keeps the window inside the frame, so cutting it out as a submatrix cannot
// throw. Callers take tl() from the result, which stays right even when the left or top is
// clipped.
cv::Rect SearchWindow(const cv::Rect& box)
{
    return cv::Rect(box.x - kMargin, box.y - kMargin, box.width + 2 * kMargin, box.height + 2 * kMargin)
           & cv::Rect(cv::Point(), kFrame);
}

// The reference point is the box centre in image coordinates, (320, 240). The tests turn the scene
// about this same point, so a pure turn leaves it in place and the expected shift stays zero.
FindShape Trained(const cv::Mat& scene, int angleRange, const cv::Mat& mask = cv::Mat())
{
    FindShape model;
    const cv::Point c = Centre(kBox);
    model.CreateShape(scene(kBox), 0.0, 0, angleRange, c.x, c.y, false, 255, mask, 5, 0);
    return model;
}

}  // namespace

class TestFindShape : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recoversShiftAndTurn_data();
    void recoversShiftAndTurn();
    void correctionBringsThePartBack();
    void maskedModelIgnoresWhatLiesOutsideTheMask();
    void notFound();

private:
    // Cut-outs such as scene(kBox) are views on these pixels, so a test that drew on one would
    // change the scene for the tests after it.
    cv::Mat scene;
};

void TestFindShape::initTestCase()
{
    scene = MouldScene(kFrame, 7);
}

void TestFindShape::recoversShiftAndTurn_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("gain");
    QTest::newRow("not moved") << 0 << 0.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("not moved, turns searched") << 10 << 0.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("+12 -5") << 0 << 12.0 << -5.0 << 0.0 << 1.0;
    QTest::newRow("+12 -5 darker") << 0 << 12.0 << -5.0 << 0.0 << 0.75;
    QTest::newRow("+12 -5, turns searched") << 10 << 12.0 << -5.0 << 0.0 << 1.0;
    QTest::newRow("turned 5") << 10 << 0.0 << 0.0 << 5.0 << 1.0;
    QTest::newRow("turned -8 and moved") << 10 << 7.0 << 3.0 << -8.0 << 1.2;
    // Near the edge of both limits: 9.5 of 10 degrees, and the turned box reaches about 173 pixels
    // from its centre, 193 with the shift of 20, where the window ends at 200.
    QTest::newRow("turned 9.5, far") << 10 << -20.0 << 15.0 << 9.5 << 1.0;
    // An answer rounded to whole pixels would be off by 0.5 and fail the 0.25 tolerance.
    QTest::newRow("half pixels") << 0 << 0.5 << -1.5 << 0.0 << 1.0;
}

void TestFindShape::recoversShiftAndTurn()
{
    QFETCH(int, range);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, angle);
    QFETCH(double, gain);
    const FindShape model = Trained(scene, range);
    QVERIFY(model.IsValid());
    const cv::Point c = Centre(kBox);
    const cv::Mat frame = SceneVariant(scene, cv::Point2d(dx, dy), angle, c, gain, 0, 3, 1);
    const cv::Rect search = SearchWindow(kBox);
    double x, y, score, turn;
    QVERIFY(model.Find(frame(search).clone(), 0, &x, &y, &score, &turn));
    // This holds for the rows with gain 0.75 and 1.2 too, so a change of brightness must not cost
    // the score much.
    QVERIFY2(score > 90, qPrintable(QString::number(score)));
    // The part moved by (dx, dy): the shift back is the opposite, zero when it stayed.
    const cv::Point2d back = model.ShiftBack(x, y, search.tl());
    // For "+12 -5" the shift back is about (-12, 5), so each sum is near zero.
    QVERIFY2(std::abs(back.x + dx) < 0.25 && std::abs(back.y + dy) < 0.25,
             qPrintable(QString("shift back %1, %2").arg(back.x).arg(back.y)));
    QVERIFY2(std::abs(turn - angle) < 0.2, qPrintable(QString("angle %1").arg(turn)));
}

void TestFindShape::correctionBringsThePartBack()
{
    // What the position correction does with the answer: the corrected box matches the
    // trained cut-out again.
    const FindShape model = Trained(scene, 10);
    const cv::Point c = Centre(kBox);
    const cv::Mat frame = SceneVariant(scene, cv::Point2d(12, -5), 5.0, c, 1.0, 0, 0, 1);
    const cv::Rect search = SearchWindow(kBox);
    double x, y, score, turn;
    QVERIFY(model.Find(frame(search).clone(), 0, &x, &y, &score, &turn));
    cv::Mat corrected, uncorrected;
    TransformImage(frame, corrected, model.ShiftBack(x, y, search.tl()), c, turn, kBox);
    // Leaves out a 10 pixel rim. The rectangle counts from the box's corner, as do all the images
    // it cuts.
    const cv::Rect inner(10, 10, kBox.width - 20, kBox.height - 20);
    cv::absdiff(frame(kBox)(inner), scene(kBox)(inner), uncorrected);
    cv::Mat diff;
    cv::absdiff(corrected(inner), scene(kBox)(inner), diff);
    const double before = cv::mean(uncorrected)[0], after = cv::mean(diff)[0];
    // The second condition also fails if the uncorrected frame already matched, since then there
    // would be nothing to correct.
    QVERIFY2(after < 3.0 && after < before / 5, qPrintable(QString("mean error %1 -> %2").arg(before).arg(after)));
}

void TestFindShape::maskedModelIgnoresWhatLiesOutsideTheMask()
{
    // A ring-shaped region: whatever happens outside the ring (here the middle of the
    // box is painted over) does not disturb the locating.
    cv::Mat mask(kBox.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(mask, cv::Point(150, 150), 140, cv::Scalar(255), cv::FILLED);
    cv::circle(mask, cv::Point(150, 150), 70, cv::Scalar(0), cv::FILLED);
    const FindShape model = Trained(scene, 0, mask);
    const cv::Point c = Centre(kBox);
    cv::Mat frame = SceneVariant(scene, cv::Point2d(-6, 4), 0, c, 1.0, 0, 3, 1);
    // The paint moves with the part and its radius of 60 stays inside the ring's hole of 70, so no
    // pixel of the ring is covered.
    cv::circle(frame, c + cv::Point(-6, 4), 60, cv::Scalar(255), cv::FILLED);
    const cv::Rect search = SearchWindow(kBox);
    double x, y, score, turn;
    QVERIFY(model.Find(frame(search).clone(), 0, &x, &y, &score, &turn));
    const cv::Point2d back = model.ShiftBack(x, y, search.tl());
    QVERIFY(std::abs(back.x - 6) < 0.25 && std::abs(back.y + 4) < 0.25);
}

void TestFindShape::notFound()
{
    FindShape model;
    // Starting from 1 shows that the failed search itself writes the zeros.
    double x = 1, y = 1, score = 1, turn = 1;
    QVERIFY(!model.IsValid());
    QVERIFY(!model.Find(scene, 0, &x, &y, &score, &turn));
    QCOMPARE(x + y + score + turn, 0.0);

    model = Trained(scene, 10);
    const cv::Rect search = SearchWindow(kBox);
    // Another mould altogether.
    const cv::Mat other = MouldScene(kFrame, 99);
    QVERIFY(!model.Find(other(search).clone(), 0, &x, &y, &score, &turn));
    // A window smaller than the model, and an empty one (a region off the image).
    QVERIFY(!model.Find(scene(cv::Rect(kBox.x, kBox.y, 200, 300)).clone(), 0, &x, &y, &score, &turn));
    QVERIFY(!model.Find(cv::Mat(), 0, &x, &y, &score, &turn));
    // A pass mark above what the match reaches.
    QVERIFY(model.Find(scene(search).clone(), 0, &x, &y, &score, &turn));
    // Relies on the score of the successful search just above: 97.2, for instance, would ask for
    // 97.7.
    QVERIFY(!model.Find(scene(search).clone(), std::min(100.0, score + 0.5), &x, &y, &score, &turn));

    // A featureless cut-out builds, but has no position to report.
    cv::Mat flat(kFrame, CV_8UC1, cv::Scalar(120));
    FindShape blank;
    QVERIFY(blank.CreateShape(flat(kBox), 0.0, 0, 0, 320, 240, false, 255, cv::Mat(), 5, 0));
    QVERIFY(blank.IsValid());
    QVERIFY(!blank.Find(scene(search).clone(), 0, &x, &y, &score, &turn));
    blank.Clear();
    QVERIFY(!blank.IsValid());
}

QTEST_GUILESS_MAIN(TestFindShape)
#include "test_findshape.moc"
