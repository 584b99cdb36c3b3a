#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "support/enginerig.h"
#include "vision/packedparam.h"
#include "vision/regionfunctions.h"

namespace {

constexpr int W = 320;
constexpr int H = 240;

// A grey mould with things left on it: two bright chips and a bright bar, two dark
// chips, and a dark-to-bright step for the distance region.
cv::Mat ForeignObjects()
{
    cv::Mat image(H, W, CV_8UC1, cv::Scalar(110));
    cv::rectangle(image, cv::Rect(30, 30, 8, 6), cv::Scalar(230), cv::FILLED);
    cv::rectangle(image, cv::Rect(60, 50, 5, 5), cv::Scalar(220), cv::FILLED);
    cv::rectangle(image, cv::Rect(140, 30, 30, 4), cv::Scalar(240), cv::FILLED);
    cv::rectangle(image, cv::Rect(40, 140, 7, 7), cv::Scalar(15), cv::FILLED);
    cv::rectangle(image, cv::Rect(70, 160, 6, 9), cv::Scalar(25), cv::FILLED);
    image(cv::Rect(250, 150, 40, 60)).setTo(30);
    image(cv::Rect(270, 150, 20, 60)).setTo(200);
    return image;
}

const cv::Rect kBrightBox(20, 20, 70, 50);
const cv::Rect kBarBox(130, 20, 60, 30);
const cv::Rect kDarkBox(30, 130, 60, 50);
const cv::Rect kEdgeBox(252, 160, 36, 30);

}  // namespace

// The region preview on the template the region screen shows: the same pixels and values
// that judging that image gives, for one region at a time.
class TestRegionPreview : public QObject {
    Q_OBJECT

private slots:
    void previewMatchesJudging_data();
    void previewMatchesJudging();
    void functionsWithoutPreview();
    void regionBeyondTheCount();
};

void TestRegionPreview::previewMatchesJudging_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("p0");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("count");  // blobs a count region finds; -1 another function

    const auto r = [](cv::Rect b) { return QRect(b.x, b.y, b.width, b.height); };
    // Spot: grey 200..255 (byte 0 the lower bound, byte 1 the upper).
    QTest::newRow("spot") << int(kFuncSpot) << r(kBrightBox) << (200 | 255 << 8) << 0 << 100 << -1;
    QTest::newRow("white area") << int(kFuncWhiteArea) << r(kBarBox) << 0 << 200 << 100 << -1;
    QTest::newRow("black area") << int(kFuncBlackArea) << r(kDarkBox) << 0 << 50 << 100 << -1;
    QTest::newRow("white num") << int(kFuncWhiteNum) << r(kBrightBox) << 1 << 200 << PackedParam::Halves(1, 100) << 2;
    QTest::newRow("black num") << int(kFuncBlackNum) << r(kDarkBox) << 1 << 50 << PackedParam::Halves(1, 100) << 2;
    QTest::newRow("distance") << int(kFuncDistMeasure) << r(kEdgeBox) << 0 << 35 << 50 << -1;
}

void TestRegionPreview::previewMatchesJudging()
{
    QFETCH(int, function);
    QFETCH(QRect, box);
    QFETCH(int, p0);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, count);

    EngineRig rig(W, H);
    rig.para.enable_correct = -1;
    rig.para.min_spot = 3;
    const cv::Mat image = ForeignObjects();
    rig.SetTemplate(0, 0, image);
    const cv::Rect b(box.x(), box.y(), box.width(), box.height());
    rig.SetRegion(0, 0, b, function, p0, p1, p2);
    rig.Train();
    rig.SetFrame(image);
    rig.Judge(0);
    const cv::Mat judgedMask = rig.DefectMask().clone();
    const int judgedValue = rig.slot->roi_value[0][0];
    QVERIFY(judgedValue > 0);
    if (count >= 0)
        QCOMPARE(judgedValue, count);

    // The region screen edits a copy of the record over the shown template.
    CammerSingleton edited = *rig.record;
    rig.slot->edit_roi = &edited;
    rig.slot->edit_mask[0][0] = rig.slot->roi_mask[0][0];
    rig.slot->temp_index = 0;
    rig.DefectMask().setTo(77);  // what an earlier judgement left
    rig.slot->roi_value[0][0] = -5;
    rig.slot->preview_shown = false;

    QVERIFY(rig.engine->RunTest(0, 0));
    QVERIFY(rig.slot->preview_shown);
    QCOMPARE(rig.slot->roi_value[0][0], judgedValue);
    QCOMPARE(cv::countNonZero(rig.DefectMask() != judgedMask), 0);
    if (function != kFuncDistMeasure)
        QCOMPARE(rig.slot->roi_detail[0][0][0][0], 0);  // no marks from a preview
    QVERIFY(rig.records.isEmpty());

    // The preview reads the edited record: a narrower window picks out less at once.
    if (function == kFuncWhiteArea) {
        edited.sensibility[0][0] = 245;
        QVERIFY(rig.engine->RunTest(0, 0));
        QVERIFY(rig.slot->roi_value[0][0] < judgedValue);
        QCOMPARE(rig.slot->roi_value[0][0], cv::countNonZero(rig.DefectMask()));
    }
}

void TestRegionPreview::functionsWithoutPreview()
{
    EngineRig rig(W, H);
    rig.para.enable_correct = -1;
    rig.SetTemplate(0, 0, ForeignObjects());
    rig.SetRegion(0, 0, kBrightBox, kFuncDefect, 3, 45, 100);
    rig.SetRegion(0, 1, kBarBox, kFuncSimilarity, 0, 80, 0);
    rig.Train();
    CammerSingleton edited = *rig.record;
    rig.slot->edit_roi = &edited;
    for (int i = 0; i < 2; ++i) {
        rig.slot->edit_mask[0][i] = rig.slot->roi_mask[0][i];
        rig.DefectMask().setTo(255);
        rig.slot->roi_value[0][i] = 12;
        rig.slot->preview_shown = false;
        QVERIFY2(rig.engine->RunTest(0, i), "the view repaints to show the cleared marks");
        QCOMPARE(cv::countNonZero(rig.DefectMask()), 0);
        QCOMPARE(rig.slot->roi_value[0][i], 0);
        QVERIFY(!rig.slot->preview_shown);
    }
}

void TestRegionPreview::regionBeyondTheCount()
{
    EngineRig rig(W, H);
    rig.SetTemplate(0, 0, ForeignObjects());
    rig.SetRegion(0, 0, kBrightBox, kFuncSpot, 200 | 255 << 8, 0, 100);
    rig.Train();
    CammerSingleton edited = *rig.record;
    rig.slot->edit_roi = &edited;
    rig.DefectMask().setTo(255);
    rig.slot->roi_value[0][1] = 9;
    QVERIFY2(!rig.engine->RunTest(0, 1), "no repaint");
    QCOMPARE(cv::countNonZero(rig.DefectMask()), 0);
    QCOMPARE(rig.slot->roi_value[0][1], 0);
    QVERIFY(!rig.engine->RunTest(0, 50));
}

QTEST_GUILESS_MAIN(TestRegionPreview)
#include "test_regionpreview.moc"
