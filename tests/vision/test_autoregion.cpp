#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "support/enginerig.h"
#include "support/workdir.h"
#include "vision/autoregion.h"
#include "vision/regionfunctions.h"

namespace {

constexpr int W = 400;
constexpr int H = 320;
const cv::Rect kBlob(150, 120, 100, 80);

cv::Mat Mould()
{
    cv::Mat image(H, W, CV_8UC1, cv::Scalar(90));
    cv::circle(image, cv::Point(60, 60), 25, cv::Scalar(40), cv::FILLED);
    cv::rectangle(image, cv::Rect(300, 220, 60, 60), cv::Scalar(160), cv::FILLED);
    return image;
}

// Templates 0 of stages 0 and 1 in memory and, for stage 1, on disk.
struct Pair {
    WorkDir dir{false};
    EngineRig rig;
    CammerSingleton edit{0};

    Pair(const cv::Mat& a, const cv::Mat& b, bool colour = false, int stages = 2, bool stageOneOnDisk = true)
        : rig(W, H, colour, stages)
    {
        rig.para.minimum_size = 4;
        rig.para.minimum_area = 77;
        rig.SetTemplate(0, 0, a);
        if (stages > 1) {
            rig.SetTemplate(1, 0, b);
            if (stageOneOnDisk)
                WriteImageFile(CameraSlotData::TemplatePath(0, 1, 0), b);
        }
    }
    AutoRegion::Outcome Generate(int stage) { return AutoRegion::Generate(*rig.slot, edit, stage, rig.para); }
};

}  // namespace

// A first region drawn where the two templates of a camera differ.
class TestAutoRegion : public QObject {
    Q_OBJECT

private slots:
    void regionAroundTheDifference_data();
    void regionAroundTheDifference();
    void sensitivityTakesTheRawDifferenceOfTheBox();
    void refusals_data();
    void refusals();
};

void TestAutoRegion::regionAroundTheDifference_data()
{
    QTest::addColumn<bool>("colour");
    QTest::newRow("grey") << false;
    QTest::newRow("colour templates compared as grey") << true;
}

void TestAutoRegion::regionAroundTheDifference()
{
    QFETCH(bool, colour);
    cv::Mat b = Mould();
    b(kBlob).setTo(220);
    Pair p(Mould(), b, colour);
    p.edit.output_point[0] = 3;
    p.edit.roi_ng_count[1][0] = 5;

    QCOMPARE(p.Generate(1), AutoRegion::Outcome::Made);
    QCOMPARE(p.edit.roi_count[1], 1);
    QCOMPARE(p.edit.roi_type[1][0], int(CammerSingleton::kPolygon));
    QCOMPARE(p.edit.algorithm[1][0], int(kFuncDefect));
    QCOMPARE(p.edit.min_size[1][0], 4);
    QCOMPARE(p.edit.max_area[1][0], 77);
    // 130 grey levels over the blob's share of the box, a fifth of it.
    QVERIFY2(p.edit.sensibility[1][0] > 5 && p.edit.sensibility[1][0] <= 26,
             qPrintable(QString::number(p.edit.sensibility[1][0])));
    QCOMPARE(p.edit.output_point[0], 3);
    QCOMPARE(p.edit.roi_ng_count[1][0], 5);

    // One convex polygon around the blob, grown by the dilation, nowhere near the rest.
    const RePolygon& poly = p.edit.polygon_shape[1][0];
    QVERIFY(poly.Count() >= 4);
    const cv::Rect box(poly.left, poly.top, poly.right - poly.left + 1, poly.bottom - poly.top + 1);
    QCOMPARE(box & kBlob, kBlob);
    QVERIFY(box.x >= kBlob.x - 30 && box.br().x <= kBlob.br().x + 30);
    QVERIFY(box.y >= kBlob.y - 30 && box.br().y <= kBlob.br().y + 30);
    const cv::Mat& mask = p.rig.slot->edit_mask[1][0];
    QCOMPARE(mask.size(), box.size());
    QCOMPARE(cv::countNonZero(mask(kBlob - box.tl())), kBlob.area());
}

void TestAutoRegion::sensitivityTakesTheRawDifferenceOfTheBox()
{
    // P1 = int(0.2 * ((m * w * h) / nz)) over the shape's bounding box of the raw
    // difference: m its mean truncated, nz its non-zero pixels, the division an integer one.
    auto p1 = [](int64_t sum, int64_t nz, const cv::Rect& box) {
        const int64_t area = int64_t(box.width) * box.height;
        return int(0.2 * double((sum / area) * area / nz));
    };
    const cv::Rect blob(150, 120, 40, 32);
    cv::Mat b = Mould();
    b(blob).setTo(90 + 150);
    cv::Rect box;
    {
        Pair first(Mould(), b);
        QCOMPARE(first.Generate(1), AutoRegion::Outcome::Made);
        const RePolygon& poly = first.edit.polygon_shape[1][0];
        box = cv::Rect(poly.left, poly.top, poly.right - poly.left + 1, poly.bottom - poly.top + 1);
        QCOMPARE(first.edit.sensibility[1][0], p1(150 * int64_t(blob.area()), blob.area(), box));
    }
    // Patches that differ by exactly 50 in the box's corners: not above the threshold, so
    // the shape stays the same and its polygon cuts them off; yet they count, as the
    // sensitivity takes the raw difference over the whole box.
    const int e = 6;
    const cv::Rect patches[] = {{box.x, box.y, e, e},
                                {box.br().x - e, box.y, e, e},
                                {box.x, box.br().y - e, e, e},
                                {box.br().x - e, box.br().y - e, e, e}};
    for (const cv::Rect& patch : patches)
        b(patch).setTo(90 + 50);
    Pair p(Mould(), b);
    QCOMPARE(p.Generate(1), AutoRegion::Outcome::Made);
    const RePolygon& poly = p.edit.polygon_shape[1][0];
    QCOMPARE(cv::Rect(poly.left, poly.top, poly.right - poly.left + 1, poly.bottom - poly.top + 1), box);
    for (const cv::Rect& patch : patches)
        QCOMPARE(cv::countNonZero(p.rig.slot->edit_mask[1][0](patch - box.tl())), 0);
    const int64_t patchPixels = 4 * e * e;
    const int withPatches = p1(150 * int64_t(blob.area()) + 50 * patchPixels, blob.area() + patchPixels, box);
    QVERIFY2(withPatches != p1(150 * int64_t(blob.area()), blob.area(), box), "the fixture must tell them apart");
    QCOMPARE(p.edit.sensibility[1][0], withPatches);
}

void TestAutoRegion::refusals_data()
{
    QTest::addColumn<bool>("differ");
    QTest::addColumn<int>("stages");
    QTest::addColumn<bool>("onDisk");
    QTest::addColumn<int>("outcome");

    QTest::newRow("identical templates") << false << 2 << true << int(AutoRegion::Outcome::NoDifference);
    QTest::newRow("one stage") << true << 1 << true << int(AutoRegion::Outcome::OneStage);
    // In memory stage 1 holds the centre mask that stands in for a missing file.
    QTest::newRow("stage 1 template not stored") << true << 2 << false << int(AutoRegion::Outcome::NoTemplate);
}

void TestAutoRegion::refusals()
{
    QFETCH(bool, differ);
    QFETCH(int, stages);
    QFETCH(bool, onDisk);
    QFETCH(int, outcome);

    cv::Mat b = Mould();
    if (differ)
        b(kBlob).setTo(220);
    Pair p(Mould(), b, false, stages, onDisk);
    const CammerSingleton before = p.edit;
    QCOMPARE(int(p.Generate(0)), outcome);
    QVERIFY(p.edit == before);
    QVERIFY(p.rig.slot->edit_mask[0][0].empty());
}

QTEST_GUILESS_MAIN(TestAutoRegion)
#include "test_autoregion.moc"
