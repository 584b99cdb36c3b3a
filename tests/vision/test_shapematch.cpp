#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "support/enginerig.h"
#include "support/mouldscene.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

constexpr int W = 320;
constexpr int H = 240;

const cv::Rect kBox0(60, 50, 100, 80);
const cv::Rect kBox1(190, 120, 90, 80);

cv::Mat Scene()
{
    static const cv::Mat scene = MouldScene(cv::Size(W, H), 7);
    return scene;
}

cv::Mat EllipseMask(cv::Size size)
{
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, cv::Point(size.width / 2, size.height / 2), cv::Size(size.width / 2 - 1, size.height / 2 - 1), 0,
                0, 360, cv::Scalar(255), cv::FILLED);
    return mask;
}

// Scene moved by whole pixels: every pixel of the template reappears exactly.
cv::Mat Shifted(int dx, int dy)
{
    return SceneVariant(Scene(), {double(dx), double(dy)}, 0, {0, 0}, 1.0, 0, 0, 1);
}

// A frame-sized image that is 255 inside the mask of every region given.
cv::Mat UnionOfMasks(const EngineRig& rig, int stage, std::initializer_list<int> regions)
{
    cv::Mat all(H, W, CV_8UC1, cv::Scalar(0));
    for (int i : regions) {
        const cv::Rect box = RegionBox(*rig.record, stage, i);
        all(box).setTo(255, rig.slot->roi_mask[stage][i]);
    }
    return all;
}

int DifferingPixels(const cv::Mat& a, const cv::Mat& b, const cv::Mat& where)
{
    cv::Mat diff;
    cv::compare(a, b, diff, cv::CMP_NE);
    if (!where.empty())
        diff &= where;
    return cv::countNonZero(diff);
}

}  // namespace

class TestShapeMatch : public QObject {
    Q_OBJECT
private slots:
    void copiesFrameWhenOff_data();
    void copiesFrameWhenOff();
    void nothingToCorrectIsBlack();
    void shiftComesBackExactly();
    void turnComesBack();
    void regionNotLocated_data();
    void regionNotLocated();
    void laterRegionWins_data();
    void laterRegionWins();
    void smallRegionsAreLocated_data();
    void smallRegionsAreLocated();
    void lookAlikeCavities_data();
    void lookAlikeCavities();
};

void TestShapeMatch::copiesFrameWhenOff_data()
{
    QTest::addColumn<bool>("colour");
    QTest::addColumn<int>("enableCorrect");
    QTest::newRow("correction off") << false << -1;
    QTest::newRow("colour frames") << true << 0;
}

void TestShapeMatch::copiesFrameWhenOff()
{
    QFETCH(bool, colour);
    QFETCH(int, enableCorrect);
    EngineRig rig(W, H, colour);
    rig.para.enable_correct = enableCorrect;
    rig.SetTemplate(0, 0, Scene());
    rig.SetRegion(0, 0, kBox0, kFuncDefect);
    rig.Train();

    cv::RNG rng(5);
    rng.fill(rig.NewFrame(), cv::RNG::UNIFORM, 0, 256);
    std::fill(rig.slot->detect_frame.begin(), rig.slot->detect_frame.end(), 0x5A);
    rig.engine->ShapeMatch();
    QVERIFY(rig.slot->detect_frame == rig.slot->new_frame);
}

void TestShapeMatch::nothingToCorrectIsBlack()
{
    EngineRig rig(W, H);
    rig.SetTemplate(0, 0, Scene());
    rig.SetRegion(0, 0, kBox0, kFuncIgnore);
    rig.SetRegion(0, 1, kBox1, kFuncPosition);
    rig.Train();
    rig.SetFrame(Scene());
    std::fill(rig.slot->detect_frame.begin(), rig.slot->detect_frame.end(), 0x5A);
    rig.engine->ShapeMatch();
    QCOMPARE(cv::countNonZero(rig.DetectFrame()), 0);

    // A stage without regions at all.
    rig.stage = 1;
    rig.engine->ShapeMatch();
    QCOMPARE(cv::countNonZero(rig.DetectFrame()), 0);
}

void TestShapeMatch::shiftComesBackExactly()
{
    EngineRig rig(W, H);
    rig.SetTemplate(0, 0, Scene());
    rig.SetRegion(0, 0, kBox0, kFuncDefect, 3, 30, 100, CammerSingleton::kRect, EllipseMask(kBox0.size()));
    rig.SetRegion(0, 1, kBox1, kFuncBlackArea);
    rig.SetRegion(0, 2, cv::Rect(20, 150, 60, 60), kFuncIgnore);
    rig.Train();

    rig.SetFrame(Shifted(12, -5));
    rig.engine->ShapeMatch();
    const cv::Mat inside = UnionOfMasks(rig, 0, {0, 1});
    QCOMPARE(DifferingPixels(rig.DetectFrame(), Scene(), inside), 0);
    cv::Mat outside;
    cv::bitwise_not(inside, outside);
    QCOMPARE(DifferingPixels(rig.DetectFrame(), cv::Mat(H, W, CV_8UC1, cv::Scalar(0)), outside), 0);
    // Uncorrected, nearly every pixel of the regions would differ.
    QVERIFY(DifferingPixels(rig.NewFrame(), Scene(), inside) > cv::countNonZero(inside) / 2);
}

void TestShapeMatch::turnComesBack()
{
    EngineRig rig(W, H);
    rig.para.rotate_angle = 10;
    rig.SetTemplate(0, 0, Scene());
    rig.SetRegion(0, 0, kBox0, kFuncDefect, 3, 30, 100, CammerSingleton::kRect, EllipseMask(kBox0.size()));
    rig.Train();

    const cv::Point2d centre(kBox0.x + kBox0.width / 2, kBox0.y + kBox0.height / 2);
    rig.SetFrame(SceneVariant(Scene(), {3, 2}, 5.0, centre, 1.0, 0, 0, 1));
    rig.engine->ShapeMatch();

    // Mean grey error inside the mask, away from its rim (interpolation meets the black
    // outside there).
    cv::Mat inner;
    cv::erode(EllipseMask(kBox0.size()), inner, cv::Mat(), cv::Point(-1, -1), 3);
    cv::Mat corrected, uncorrected;
    cv::absdiff(rig.DetectFrame()(kBox0), Scene()(kBox0), corrected);
    cv::absdiff(rig.NewFrame()(kBox0), Scene()(kBox0), uncorrected);
    const double after = cv::mean(corrected, inner)[0];
    const double before = cv::mean(uncorrected, inner)[0];
    QVERIFY2(after < 4.0, qPrintable(QStringLiteral("mean error %1").arg(after)));
    QVERIFY2(before > 4 * after, qPrintable(QStringLiteral("mean error before %1, after %2").arg(before).arg(after)));
}

void TestShapeMatch::regionNotLocated_data()
{
    QTest::addColumn<bool>("modelKept");
    // Another picture altogether: the model is not found and the region is judged as it
    // stands. Without a model it is judged as it stands too, never on black pixels.
    QTest::newRow("not found") << true;
    QTest::newRow("no model") << false;
}

void TestShapeMatch::regionNotLocated()
{
    QFETCH(bool, modelKept);
    EngineRig rig(W, H);
    rig.SetTemplate(0, 0, Scene());
    rig.SetRegion(0, 0, kBox0, kFuncDefect, 3, 30, 100, CammerSingleton::kRect, EllipseMask(kBox0.size()));
    rig.Train();
    QVERIFY(rig.engine->find_shape[0][0].IsValid());
    if (!modelKept)
        rig.engine->find_shape[0][0].Clear();

    rig.SetFrame(MouldScene(cv::Size(W, H), 99));
    rig.engine->ShapeMatch();
    const cv::Mat inside = UnionOfMasks(rig, 0, {0});
    QCOMPARE(DifferingPixels(rig.DetectFrame(), rig.NewFrame(), inside), 0);
    QCOMPARE(cv::countNonZero(rig.DetectFrame()) - cv::countNonZero(rig.DetectFrame() & inside), 0);
}

void TestShapeMatch::laterRegionWins_data()
{
    QTest::addColumn<int>("unlocated");
    QTest::addColumn<bool>("overlapCorrected");
    // Region 1 comes later: where the masks overlap its pixels stand.
    QTest::newRow("later not located") << 1 << false;
    QTest::newRow("earlier not located") << 0 << true;
}

void TestShapeMatch::laterRegionWins()
{
    QFETCH(int, unlocated);
    QFETCH(bool, overlapCorrected);
    EngineRig rig(W, H);
    rig.SetTemplate(0, 0, Scene());
    const cv::Rect first(60, 50, 100, 80), second(120, 90, 100, 80);
    rig.SetRegion(0, 0, first, kFuncDefect);
    rig.SetRegion(0, 1, second, kFuncWhiteArea);
    rig.Train();
    // An empty search window finds nothing: that region is copied uncorrected.
    rig.engine->search_rect[0][unlocated] = cv::Rect();

    rig.SetFrame(Shifted(12, -5));
    rig.engine->ShapeMatch();
    const cv::Rect overlap = first & second;
    const cv::Mat expected = overlapCorrected ? Scene() : rig.NewFrame();
    QCOMPARE(DifferingPixels(rig.DetectFrame()(overlap), expected(overlap), cv::Mat()), 0);
    QVERIFY(DifferingPixels(rig.DetectFrame()(overlap), overlapCorrected ? rig.NewFrame()(overlap) : Scene()(overlap),
                            cv::Mat()) > overlap.area() / 2);
}

void TestShapeMatch::smallRegionsAreLocated_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("spot");  // grey of a spot painted over the region, -1 none
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<bool>("ok");
    // Too small, or too thin once turns are searched, for a model of their own: they are
    // located by their surroundings and judged on the frame's pixels, not on black.
    const QRect tiny(0, 0, 3, 5), strip(0, 0, 3, 60);
    QTest::newRow("3 x 5 black area, same frame") << tiny << int(kFuncBlackArea) << -1 << QPoint() << true;
    QTest::newRow("3 x 5 black area, dark spot") << tiny << int(kFuncBlackArea) << 10 << QPoint() << false;
    QTest::newRow("3 x 5 white area, same frame") << tiny << int(kFuncWhiteArea) << -1 << QPoint() << true;
    QTest::newRow("3 x 5 white area, bright spot") << tiny << int(kFuncWhiteArea) << 250 << QPoint() << false;
    QTest::newRow("strip black area, same frame") << strip << int(kFuncBlackArea) << -1 << QPoint() << true;
    QTest::newRow("strip black area, moved") << strip << int(kFuncBlackArea) << -1 << QPoint(4, -3) << true;
    QTest::newRow("strip black area, dark spot") << strip << int(kFuncBlackArea) << 10 << QPoint() << false;
    QTest::newRow("strip white area, bright spot") << strip << int(kFuncWhiteArea) << 250 << QPoint() << false;
}

void TestShapeMatch::smallRegionsAreLocated()
{
    QFETCH(QRect, box);
    QFETCH(int, function);
    QFETCH(int, spot);
    QFETCH(QPoint, shift);
    QFETCH(bool, ok);

    // A place on the machined face with nothing darker than 90 or brighter than 190
    // around it, so only the spot can reach the grey windows.
    const cv::Mat scene = Scene();
    cv::Rect at;
    for (int y = 30; y + box.height() + 30 < H && at.empty(); y += 5)
        for (int x = 30; x + box.width() + 30 < W && at.empty(); x += 5) {
            double lo, hi;
            cv::minMaxLoc(scene(cv::Rect(x - 6, y - 6, box.width() + 12, box.height() + 12)), &lo, &hi);
            if (lo > 90 && hi < 190)
                at = cv::Rect(x, y, box.width(), box.height());
        }
    QVERIFY(!at.empty());

    EngineRig rig(W, H);
    rig.para.rotate_angle = 10;
    rig.para.min_spot = 1;
    rig.SetTemplate(0, 0, scene);
    // black: at most 60; white: at least 200; nothing allowed (white num: no blob).
    const int p1 = function == kFuncBlackArea ? 60 : 200;
    rig.SetRegion(0, 0, at, function, 0, p1, 0);
    rig.Train();
    QVERIFY(rig.engine->find_shape[0][0].IsValid());

    cv::Mat frame = Shifted(shift.x(), shift.y());
    if (spot >= 0)
        frame(at + cv::Point(shift.x(), shift.y())).setTo(spot);
    rig.SetFrame(frame);
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
}

void TestShapeMatch::lookAlikeCavities_data()
{
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<int>("partIn");  // cavity with a part left in it, -1 none
    QTest::newRow("good") << QPoint() << -1;
    QTest::newRow("good, moved") << QPoint(3, -2) << -1;
    QTest::newRow("good, moved back") << QPoint(-4, 3) << -1;
    QTest::newRow("part left in cavity 3") << QPoint() << 3;
    QTest::newRow("part left in cavity 3, moved") << QPoint(2, 2) << 3;
    QTest::newRow("part left in cavity 0, moved") << QPoint(-3, 1) << 0;
}

void TestShapeMatch::lookAlikeCavities()
{
    QFETCH(QPoint, shift);
    QFETCH(int, partIn);

    // Four identical cavities of a 2 x 2 mould, each watched by a Defect region over its
    // cavity and rim; the locating models search the whole frame (the setting's new
    // value), where each sees four equally good places.
    const cv::Size tile(W / 2, H / 2);
    cv::Mat one = MouldScene(tile, 3);
    const cv::Point c(tile.width / 2, tile.height / 2);
    cv::ellipse(one, c, cv::Size(28, 20), 0, 0, 360, cv::Scalar(215), 3, cv::LINE_AA);
    cv::ellipse(one, c, cv::Size(25, 17), 0, 0, 360, cv::Scalar(55), cv::FILLED, cv::LINE_AA);
    cv::Mat mould;
    cv::repeat(one, 2, 2, mould);
    auto cycle = [&](cv::Point d, int part, unsigned seed) {
        cv::Mat m = mould.clone();
        if (part >= 0) {
            const cv::Point pc(c.x + (part % 2) * tile.width, c.y + (part / 2) * tile.height);
            cv::ellipse(m, pc, cv::Size(22, 14), 0, 0, 360, cv::Scalar(170), cv::FILLED, cv::LINE_AA);
        }
        return SceneVariant(m, {double(d.x), double(d.y)}, 0, {0, 0}, 1.0, 0, 2.0, seed);
    };

    EngineRig rig(W, H);
    rig.para.location_adge = 8000;
    for (int t = 0; t < 4; ++t)
        rig.SetTemplate(0, t, cycle({}, -1, 10 + t));
    for (int i = 0; i < 4; ++i) {
        const cv::Rect box(c.x - 40 + (i % 2) * tile.width, c.y - 30 + (i / 2) * tile.height, 80, 60);
        rig.SetRegion(0, i, box, kFuncDefect, 3, 30, 20);
    }
    rig.Train();
    rig.SetFrame(cycle(cv::Point(shift.x(), shift.y()), partIn, 99));
    rig.Judge(0);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(rig.slot->roi_ok[0][i] == (i != partIn),
                 qPrintable(QStringLiteral("region %1: value %2").arg(i).arg(rig.slot->roi_value[0][i])));
}

QTEST_GUILESS_MAIN(TestShapeMatch)
#include "test_shapematch.moc"
