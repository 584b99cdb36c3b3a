#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "support/enginerig.h"
#include "support/mouldscene.h"
#include "vision/regionfunctions.h"

// Templates registered onto template 0 before the Defect band learns them, the band's
// slack following what registration left, and the lighting field of large regions.

namespace {

constexpr int W = 320;
constexpr int H = 240;

const cv::Point kHole(160, 120);
const cv::Rect kHoleBox(120, 80, 80, 80);

// Machined steel with a dark pin hole.
cv::Mat Mould()
{
    cv::Mat m = MouldScene(cv::Size(W, H), 13);
    cv::circle(m, kHole, 12, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
    return m;
}

cv::Mat Cycle(const cv::Mat& scene, cv::Point2d shift, double angle, unsigned seed)
{
    return SceneVariant(scene, shift, angle, {double(kHole.x), double(kHole.y)}, 1.0, 0, 2.0, seed);
}

// Mean band width over the rim of the pin hole (where a shaken template widens it).
double RimWidth(const EngineRig& rig)
{
    cv::Mat rim(kHoleBox.size(), CV_8UC1, cv::Scalar(0));
    cv::circle(rim, kHole - kHoleBox.tl(), 12, cv::Scalar(255), 3);
    return cv::mean(rig.engine->gray_match[0][0].BandWidth(), rim)[0];
}

}  // namespace

class TestRegistration : public QObject {
    Q_OBJECT
private slots:
    void shakenTemplateEntersAligned_data();
    void shakenTemplateEntersAligned();
    void glintLearnedWhereItShows_data();
    void glintLearnedWhereItShows();
    void lightingGradient_data();
    void lightingGradient();
    void templatesUnderDriftingLight_data();
    void templatesUnderDriftingLight();
    void templateOfAnotherMouldKeptUnaligned();
    void judgedFrameAddedAsTemplate_data();
    void judgedFrameAddedAsTemplate();
};

void TestRegistration::shakenTemplateEntersAligned_data()
{
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<double>("angle");
    QTest::newRow("5 px, 1 degree") << QPointF(5, -4) << 1.0;
    // Two captures shaken by 6 px the opposite ways, and a turn.
    QTest::newRow("12 px, 1.5 degrees") << QPointF(12, -11) << 1.5;
}

void TestRegistration::shakenTemplateEntersAligned()
{
    QFETCH(QPointF, shift);
    QFETCH(double, angle);
    const cv::Mat mould = Mould();
    auto train = [&](EngineRig& rig, bool shaken) {
        rig.SetTemplate(0, 0, Cycle(mould, {0, 0}, 0, 10));
        for (int t = 1; t < 5; ++t)
            rig.SetTemplate(0, t, Cycle(mould, shaken && t == 2 ? cv::Point2d(shift.x(), shift.y()) : cv::Point2d(0, 0),
                                        shaken && t == 2 ? angle : 0.0, 10 + t));
        rig.SetRegion(0, 0, kHoleBox, kFuncDefect, 2, 30, 0);
        rig.Train();
        QVERIFY(rig.engine->gray_match[0][0].IsValid());
    };
    EngineRig calm(W, H), shaken(W, H);
    train(calm, false);
    train(shaken, true);
    const double calmWidth = RimWidth(calm), shakenWidth = RimWidth(shaken);
    QVERIFY2(shakenWidth <= calmWidth + 8, qPrintable(QStringLiteral("rim band %1, calm %2").arg(shakenWidth).arg(calmWidth)));
    QVERIFY(shaken.records.isEmpty());

    // An ejector pin that is not back: a bright disc in the hole.
    cv::Mat frame = Cycle(mould, {2, -1}, 0.5, 99);
    shaken.SetFrame(frame);
    shaken.Judge(0);
    QVERIFY(shaken.slot->roi_ok[0][0]);
    cv::circle(frame, kHole + cv::Point(2, -1), 5, cv::Scalar(220), cv::FILLED, cv::LINE_AA);
    shaken.SetFrame(frame);
    shaken.Judge(0);
    QVERIFY(!shaken.slot->roi_ok[0][0]);
}

void TestRegistration::glintLearnedWhereItShows_data()
{
    QTest::addColumn<QPoint>("offset");  // of the glint in the frame against where it was learned
    QTest::addColumn<bool>("ok");
    QTest::newRow("where learned") << QPoint(0, 0) << true;
    QTest::newRow("jittered by a pixel") << QPoint(1, -1) << true;
    QTest::newRow("8 px away") << QPoint(8, 0) << false;
}

void TestRegistration::glintLearnedWhereItShows()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, ok);
    const cv::Mat mould = Mould();
    const cv::Point glint(140, 100);
    auto withGlint = [&](cv::Mat img, cv::Point at) {
        cv::circle(img, at, 2, cv::Scalar(250), cv::FILLED, cv::LINE_AA);
        return img;
    };
    EngineRig rig(W, H);
    for (int t = 0; t < 5; ++t) {
        // The mould shakes between the captures; the glint shows in two of them.
        const cv::Point2d shake(t % 2 ? 3 : -2, t % 3 ? -2 : 1);
        cv::Mat img = Cycle(mould, {0, 0}, 0, 20 + t);
        if (t == 1 || t == 3)
            img = withGlint(img, glint);
        rig.SetTemplate(0, t, SceneVariant(img, shake, 0, {0, 0}, 1.0, 0, 0, 0));
    }
    rig.SetRegion(0, 0, kHoleBox, kFuncDefect, 2, 30, 0);
    rig.Train();
    const cv::Point2d shake(-3, 2);
    rig.SetFrame(SceneVariant(withGlint(Cycle(mould, {0, 0}, 0, 77), glint + cv::Point(offset.x(), offset.y())),
                              shake, 0, {0, 0}, 1.0, 0, 0, 0));
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
}

void TestRegistration::lightingGradient_data()
{
    QTest::addColumn<double>("falloff");
    QTest::addColumn<bool>("chip");
    QTest::newRow("even light") << 0.0 << false;
    QTest::newRow("even light, 2 px chip of 30 grey levels") << 0.0 << true;
    QTest::newRow("15 % gradient") << 0.15 << false;
    QTest::newRow("15 % gradient, 2 px chip of 30 grey levels") << 0.15 << true;
}

// A light falling off across a region 600 px wide.
void TestRegistration::lightingGradient()
{
    QFETCH(double, falloff);
    QFETCH(bool, chip);
    const cv::Size frameSize(720, 400);
    const cv::Rect box(60, 40, 600, 320);
    // Polished steel: the scene's features on a smoother face.
    cv::Mat mould;
    cv::GaussianBlur(MouldScene(frameSize, 17), mould, cv::Size(), 4);
    EngineRig rig(frameSize.width, frameSize.height);
    for (int t = 0; t < 5; ++t)
        rig.SetTemplate(0, t, SceneVariant(mould, {0, 0}, 0, {0, 0}, 1.0, 0, 2.0, 30 + t));
    rig.SetRegion(0, 0, box, kFuncDefect, 1, 8, 1);
    rig.Train();

    cv::Mat lit(frameSize, CV_32F);
    for (int x = 0; x < frameSize.width; ++x)
        lit.col(x).setTo(1.0 - falloff * std::clamp(double(x - box.x) / box.width, 0.0, 1.0));
    cv::Mat f;
    SceneVariant(mould, {0, 0}, 0, {0, 0}, 1.0, 0, 2.0, 99).convertTo(f, CV_32F);
    cv::Mat frame;
    cv::Mat(f.mul(lit)).convertTo(frame, CV_8U);
    if (chip) {
        const cv::Rect at(box.x + 450, box.y + 200, 2, 2);
        frame(at).setTo(cv::mean(frame(at))[0] + 30);
    }
    rig.SetFrame(frame);
    rig.Judge(0);
    QVERIFY2(rig.slot->roi_ok[0][0] == !chip, qPrintable(QString::number(rig.slot->roi_value[0][0])));
}

void TestRegistration::templatesUnderDriftingLight_data()
{
    QTest::addColumn<bool>("chip");
    QTest::newRow("good") << false;
    QTest::newRow("2 px chip of 25 grey levels") << true;
}

// Templates captured while the lamps age (100 % down to 70 %): the range learned is the
// mould's, not the lighting's, so a faint chip still shows.
void TestRegistration::templatesUnderDriftingLight()
{
    QFETCH(bool, chip);
    const cv::Mat mould = Mould();
    EngineRig rig(W, H);
    const double gains[] = {1.0, 0.92, 0.85, 0.77, 0.7};
    for (int t = 0; t < 5; ++t)
        rig.SetTemplate(0, t, SceneVariant(mould, {0, 0}, 0, {0, 0}, gains[t], 0, 2.0, 60 + t));
    rig.SetRegion(0, 0, kHoleBox, kFuncDefect, 1, 9, 0);
    rig.Train();
    cv::Mat frame = SceneVariant(mould, {0, 0}, 0, {0, 0}, 0.8, 0, 2.0, 66);
    if (chip) {
        const cv::Rect at(kHoleBox.x + 12, kHoleBox.y + 60, 2, 2);
        frame(at).setTo(cv::mean(frame(at))[0] - 25);
    }
    rig.SetFrame(frame);
    rig.Judge(0);
    QVERIFY2(rig.slot->roi_ok[0][0] == !chip, qPrintable(QString::number(rig.slot->roi_value[0][0])));
}

void TestRegistration::templateOfAnotherMouldKeptUnaligned()
{
    const cv::Mat mould = Mould();
    EngineRig rig(W, H);
    for (int t = 0; t < 4; ++t)
        rig.SetTemplate(0, t, t == 2 ? MouldScene(cv::Size(W, H), 99) : Cycle(mould, {1.0 * t, 0}, 0, 40 + t));
    rig.SetRegion(0, 0, kHoleBox, kFuncDefect, 2, 30, 0);
    rig.SetRegion(0, 1, cv::Rect(20, 20, 90, 90), kFuncSimilarity, 0, 60, 0);
    rig.Train();
    QVERIFY(rig.engine->gray_match[0][0].IsValid());
    QVERIFY(rig.engine->surf_match[0][1].IsValid());
    QCOMPARE(rig.records, QStringList({QStringLiteral("TEMPLATE KEPT UNALIGNED = 0, 0, 0, 2"),
                                       QStringLiteral("TEMPLATE KEPT UNALIGNED = 0, 0, 1, 2")}));
    rig.SetFrame(Cycle(mould, {1, 1}, 0, 88));
    rig.Judge(0);
    QVERIFY(rig.slot->camera_ok);
    // Learned as the operator chose it.
    rig.SetFrame(MouldScene(cv::Size(W, H), 99));
    rig.Judge(0);
    QVERIFY2(rig.slot->roi_ok[0][0], qPrintable(QString::number(rig.slot->roi_value[0][0])));
}

void TestRegistration::judgedFrameAddedAsTemplate_data()
{
    QTest::addColumn<int>("function");  // of the region holding the accepted look
    QTest::addColumn<QPointF>("shift");  // of the alarm frame's capture
    QTest::addColumn<int>("grey");       // of the accepted patch
    QTest::newRow("bright patch, Defect") << int(kFuncDefect) << QPointF(0, 0) << 230;
    QTest::newRow("dark patch, Defect") << int(kFuncDefect) << QPointF(0, 0) << 20;
    QTest::newRow("bright patch, Defect, shaken capture") << int(kFuncDefect) << QPointF(4, -3) << 230;
    QTest::newRow("bright patch, Similarity") << int(kFuncSimilarity) << QPointF(0, 0) << 230;
}

// The operator accepts an alarm: the judged image (corrected, black outside the regions)
// becomes a template, and the same image is judged OK from then on, while the region
// that did not change still catches a pin not back.
void TestRegistration::judgedFrameAddedAsTemplate()
{
    QFETCH(int, function);
    QFETCH(QPointF, shift);
    QFETCH(int, grey);
    const cv::Mat mould = Mould();
    const cv::Rect accepted(20, 20, 90, 90);
    EngineRig rig(W, H);
    for (int t = 0; t < 5; ++t)
        rig.SetTemplate(0, t, Cycle(mould, {0.5 * t, -0.5 * t}, 0, 50 + t));
    rig.SetRegion(0, 0, kHoleBox, kFuncDefect, 2, 30, 0);
    rig.SetRegion(0, 1, accepted, function, function == kFuncSimilarity ? 0 : 2, function == kFuncSimilarity ? 60 : 30,
                  0);
    rig.Train();
    QVERIFY(rig.records.isEmpty());

    // A patch over a third of the region, moving with the mould.
    cv::Mat scene = mould.clone();
    scene(cv::Rect(accepted.x + 10, accepted.y + 30, 60, 45)).setTo(grey);
    const cv::Mat alarm = Cycle(scene, {shift.x(), shift.y()}, 0, 91);
    rig.SetFrame(alarm);
    rig.Judge(0);
    QVERIFY(rig.slot->roi_ok[0][0]);
    QVERIFY(!rig.slot->roi_ok[0][1]);

    // What the region screen does when the operator adds the alarm image.
    rig.SetTemplate(0, 5, rig.DetectFrame().clone());
    rig.engine->VarTrain(0);
    rig.SetFrame(alarm);
    rig.Judge(0);
    QVERIFY2(rig.slot->camera_ok, qPrintable(QStringLiteral("region 1: %1").arg(rig.slot->roi_value[0][1])));
    // Correction has put it in place already: nothing to register, nothing to report.
    QVERIFY2(rig.records.isEmpty(), qPrintable(rig.records.join(QLatin1Char('\n'))));

    cv::Mat pin = Cycle(scene, {shift.x(), shift.y()}, 0, 92);
    cv::circle(pin, kHole + cv::Point(int(shift.x()), int(shift.y())), 5, cv::Scalar(220), cv::FILLED, cv::LINE_AA);
    rig.SetFrame(pin);
    rig.Judge(0);
    QVERIFY(!rig.slot->roi_ok[0][0]);
    QVERIFY(rig.slot->roi_ok[0][1]);
}

QTEST_GUILESS_MAIN(TestRegistration)
#include "test_registration.moc"
