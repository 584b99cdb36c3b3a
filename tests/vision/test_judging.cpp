#include <QtTest>

#include <opencv2/imgproc.hpp>

#include "support/enginerig.h"
#include "support/mouldscene.h"
#include "support/workdir.h"
#include "vision/bmpfile.h"
#include "vision/paramroi.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

constexpr int W = 240;
constexpr int H = 160;

cv::Mat Flat(int grey)
{
    return cv::Mat(H, W, CV_8UC1, cv::Scalar(grey));
}

cv::Mat Noisy(int grey, double sigma, unsigned seed)
{
    cv::Mat f(H, W, CV_32F);
    cv::RNG rng(seed);
    rng.fill(f, cv::RNG::NORMAL, grey, sigma);
    cv::Mat out;
    f.convertTo(out, CV_8U);
    return out;
}

// A rig with correction off: the frame is judged as it stands.
struct JudgeRig : EngineRig {
    explicit JudgeRig(bool colour = false) : EngineRig(W, H, colour)
    {
        para.enable_correct = -1;
        para.min_spot = 1;
        SetTemplate(0, 0, Flat(128));
    }
};

// Refuses every buffer a slot or its engine would make on demand while it lives.
struct RefusingMemory {
    CameraSlotData::AllocationHook previous = CameraSlotData::SetAllocationHook([](size_t) { return false; });
    ~RefusingMemory() { CameraSlotData::SetAllocationHook(previous); }
};

using RoiMarks = QList<QRect>;

RoiMarks MarksOf(const CameraSlotData::RoiDetail& d)
{
    RoiMarks marks;
    for (int m = 1; m <= MarkCount(d); ++m)
        marks << QRect(QPoint(d[m][0], d[m][1]), QPoint(d[m][2] - 1, d[m][3] - 1));
    return marks;
}

}  // namespace

class TestJudging : public QObject {
    Q_OBJECT
private slots:
    void blackAreaOfExaminedPixels_data();
    void blackAreaOfExaminedPixels();
    void spotWindowBoundsIncluded();
    void countFunctions_data();
    void countFunctions();
    void defectSumsEveryBlobAndMarks99();
    void similarity_data();
    void similarity();
    void distMeasure_data();
    void distMeasure();
    void inconsistentRegion_data();
    void inconsistentRegion();
    void resultsForPlantLink_data();
    void resultsForPlantLink();
    void colourFramesJudgedOnGrey();
    void hugeKernelsAreBounded_data();
    void hugeKernelsAreBounded();
    void templateWithoutMemoryMakesTheStageNg();
    void trainingWithoutMemoryMakesTheStageNg_data();
    void trainingWithoutMemoryMakesTheStageNg();
    void missingOrMisSizedFrameIsNg_data();
    void missingOrMisSizedFrameIsNg();
};

void TestJudging::blackAreaOfExaminedPixels_data()
{
    QTest::addColumn<int>("minSpot");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");

    // A dark 50 x 30 patch with its left 10 columns ignored (1200 examined pixels) and
    // three 2 x 2 dark specks. Without a filter everything counts; the 3 x 3 opening
    // drops the specks and the patch's four corner pixels.
    QTest::newRow("no filter, at limit") << 1 << 1212 << 1212 << true;
    QTest::newRow("no filter, above limit") << 1 << 1211 << 1212 << false;
    QTest::newRow("filter 3, at limit") << 3 << 1196 << 1196 << true;
    QTest::newRow("filter 3, above limit") << 3 << 1195 << 1196 << false;
}

void TestJudging::blackAreaOfExaminedPixels()
{
    QFETCH(int, minSpot);
    QFETCH(int, p2);
    QFETCH(int, value);
    QFETCH(bool, ok);
    JudgeRig rig;
    rig.para.min_spot = minSpot;
    const cv::Rect box(40, 40, 100, 60);
    rig.SetRegion(0, 0, box, kFuncBlackArea, 0, 50, p2);
    cv::Mat ignore(H, W, CV_8UC1, rig.slot->IgnoreMask(0)->data());
    ignore(cv::Rect(50, 50, 10, 30)).setTo(255);
    rig.Train();

    cv::Mat frame = Flat(200);
    frame(cv::Rect(50, 50, 50, 30)).setTo(20);
    for (int i = 0; i < 3; ++i)
        frame(cv::Rect(110 + 6 * i, 90, 2, 2)).setTo(49);
    frame(cv::Rect(0, 0, 30, 30)).setTo(0);  // dark, but outside the region
    rig.SetFrame(frame);
    std::fill(rig.slot->defect_mask.begin(), rig.slot->defect_mask.end(), 0xFF);
    rig.Judge(0);

    QCOMPARE(rig.slot->roi_value[0][0], value);
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
    QCOMPARE(rig.slot->camera_ok, ok);
    // The found pixels are the defect mask, in the region's box only.
    QCOMPARE(cv::countNonZero(rig.DefectMask()), value);
    QCOMPARE(cv::countNonZero(rig.DefectMask()(box)), value);
    QCOMPARE(MarkCount(rig.slot->roi_detail[0][0]), minSpot == 1 ? 4 : 1);
    QCOMPARE(MarksOf(rig.slot->roi_detail[0][0]).first(), QRect(60, 50, 40, 30));
}

void TestJudging::spotWindowBoundsIncluded()
{
    // Bands of grey 29, 30, 200 and 201: the window [30, 200] takes the middle two,
    // whichever byte of P0 holds which bound.
    for (const int p0 : {200 | 30 << 8, 30 | 200 << 8}) {
        JudgeRig rig;
        const cv::Rect box(20, 20, 80, 20);
        rig.SetRegion(0, 0, box, kFuncSpot, p0, 400, 400);
        rig.Train();
        cv::Mat frame = Flat(0);
        const int greys[4] = {29, 30, 200, 201};
        for (int b = 0; b < 4; ++b)
            frame(cv::Rect(box.x + 20 * b, box.y, 20, box.height)).setTo(greys[b]);
        rig.SetFrame(frame);
        rig.Judge(0);
        QCOMPARE(rig.slot->roi_value[0][0], 800);
        QVERIFY(!rig.slot->roi_ok[0][0]);  // above the maximum area of 400

        rig.record->max_area[0][0] = 800;
        rig.Judge(0);
        QVERIFY(rig.slot->roi_ok[0][0]);
    }
}

void TestJudging::countFunctions_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("p0");
    QTest::addColumn<int>("blobs");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");

    // Count limits 2..5; 6 x 6 marks survive the opening of filter size 1 (kernel 3).
    for (const int n : {0, 1, 2, 5, 6})
        QTest::addRow("white num, %d", n) << int(kFuncWhiteNum) << 1 << n << n << (n >= 2 && n <= 5);
    QTest::newRow("black num, 3") << int(kFuncBlackNum) << 1 << 3 << 3 << true;
    // 1 x 1 specks vanish in the opening and are not counted.
    QTest::newRow("white num, specks") << int(kFuncWhiteNum) << 1 << -4 << 0 << false;
    // Filter 40 in a 100 x 60 box: kernel 81 >= 2 * 30 - 3, nothing is counted.
    QTest::newRow("white num, kernel swallows box") << int(kFuncWhiteNum) << 40 << 3 << 0 << false;
}

void TestJudging::countFunctions()
{
    QFETCH(int, function);
    QFETCH(int, p0);
    QFETCH(int, blobs);
    QFETCH(int, value);
    QFETCH(bool, ok);
    JudgeRig rig;
    const cv::Rect box(30, 30, 100, 60);
    const bool white = function == kFuncWhiteNum;
    rig.SetRegion(0, 0, box, function, p0, white ? 200 : 50, 5 << 16 | 2);
    rig.Train();
    cv::Mat frame = Flat(white ? 20 : 230);
    const int mark = white ? 250 : 5;
    const int side = blobs < 0 ? 1 : 6;
    for (int b = 0; b < std::abs(blobs); ++b)
        frame(cv::Rect(box.x + 5 + 15 * b, box.y + 20, side, side)).setTo(mark);
    rig.SetFrame(frame);
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_value[0][0], value);
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
    QCOMPARE(MarkCount(rig.slot->roi_detail[0][0]), value);
}

void TestJudging::defectSumsEveryBlobAndMarks99()
{
    JudgeRig rig;
    rig.para.enable_display_detail = 1;
    const cv::Rect box(10, 10, 220, 140);
    rig.SetRegion(0, 0, box, kFuncDefect, 1, 30, 2400);
    for (int t = 0; t < 4; ++t)
        rig.SetTemplate(0, t, Noisy(120, 2, t));
    rig.Train();
    QVERIFY(rig.engine->gray_match[0][0].IsValid());

    // 150 bright 4 x 4 chips, 10 per row, 15 rows.
    cv::Mat frame = Noisy(120, 2, 77);
    QList<QRect> chips;
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 10; ++c) {
            const QRect chip(box.x + 8 + 20 * c, box.y + 6 + 9 * r, 4, 4);
            frame(cv::Rect(chip.x(), chip.y(), 4, 4)).setTo(255);
            chips << chip;
        }
    }
    rig.SetFrame(frame);
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_value[0][0], 150 * 16);
    QVERIFY(rig.slot->roi_ok[0][0]);  // at the alarm area
    QCOMPARE(MarkCount(rig.slot->roi_detail[0][0]), 99);
    QCOMPARE(MarksOf(rig.slot->roi_detail[0][0]), chips.mid(0, 99));

    rig.record->max_area[0][0] = 2399;
    rig.Judge(0);
    QVERIFY(!rig.slot->roi_ok[0][0]);
    QVERIFY(!rig.slot->camera_ok);

    // The same region with the good picture finds nothing.
    rig.SetFrame(Noisy(120, 2, 78));
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_value[0][0], 0);
    QCOMPARE(MarkCount(rig.slot->roi_detail[0][0]), 0);
    QVERIFY(rig.slot->camera_ok);
}

void TestJudging::similarity_data()
{
    QTest::addColumn<bool>("model");
    QTest::addColumn<int>("p1");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no model, P1 50") << false << 50 << false;
    QTest::newRow("no model, P1 0") << false << 0 << true;
    QTest::newRow("model, same picture") << true << 80 << true;
}

void TestJudging::similarity()
{
    QFETCH(bool, model);
    QFETCH(int, p1);
    QFETCH(bool, ok);
    JudgeRig rig;
    const cv::Mat scene = MouldScene(cv::Size(W, H), 3);
    rig.SetTemplate(0, 0, scene);
    const cv::Rect box(40, 30, 120, 90);
    rig.SetRegion(0, 0, box, kFuncSimilarity, 0, p1, 0);
    rig.Train();
    if (!model)
        rig.engine->surf_match[0][0].Clear();
    rig.SetFrame(scene);
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
    if (model)
        QVERIFY(rig.slot->roi_value[0][0] >= 90);
    else
        QCOMPARE(rig.slot->roi_value[0][0], 0);
}

void TestJudging::distMeasure_data()
{
    QTest::addColumn<QList<int>>("trained");  // x of the grey steps of template 0
    QTest::addColumn<QList<int>>("judged");   // x of the grey steps of the frame
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");

    using L = QList<int>;
    QTest::newRow("one edge in place") << L{100} << L{100} << 0 << 1 << 100 << true;
    QTest::newRow("one edge moved 3, limit 5") << L{100} << L{103} << 5 << 1 << 103 << true;
    QTest::newRow("one edge moved 3, limit 2") << L{100} << L{103} << 2 << 1 << 103 << false;
    QTest::newRow("width 50, limit 60") << L{80, 130} << L{80, 130} << 60 << 2 << 50 << true;
    QTest::newRow("width 70, limit 60") << L{80, 130} << L{70, 140} << 60 << 2 << 70 << false;
    QTest::newRow("trained with one, judged with two") << L{100} << L{80, 130} << 5000 << 2 << 50 << false;
    QTest::newRow("no edge") << L{80, 130} << L{} << 5000 << 0 << 0 << false;
}

void TestJudging::distMeasure()
{
    QFETCH(QList<int>, trained);
    QFETCH(QList<int>, judged);
    QFETCH(int, p2);
    QFETCH(int, count);
    QFETCH(int, value);
    QFETCH(bool, ok);
    // Steps alternate dark and bright from the left.
    auto steps = [](const QList<int>& xs) {
        cv::Mat m = Flat(40);
        for (int k = 0; k < xs.size(); ++k)
            m(cv::Rect(xs[k], 0, W - xs[k], H)).setTo(k % 2 ? 40 : 200);
        return m;
    };
    JudgeRig rig;
    rig.SetTemplate(0, 0, steps(trained));
    const cv::Rect box(40, 60, 140, 30);
    rig.SetRegion(0, 0, box, kFuncDistMeasure, 0, 20, p2);
    rig.Train();
    QCOMPARE(ReferenceEdgeCount(rig.slot->roi_detail[0][0]), std::min<int>(int(trained.size()), 2));

    rig.SetFrame(steps(judged));
    std::fill(rig.slot->defect_mask.begin(), rig.slot->defect_mask.end(), 0);
    rig.Judge(0);
    const CameraSlotData::RoiDetail& d = rig.slot->roi_detail[0][0];
    QCOMPARE(d[1][1], count);
    QVERIFY2(std::abs(rig.slot->roi_value[0][0] - value) <= 1,
             qPrintable(QString::number(rig.slot->roi_value[0][0])));
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
    QCOMPARE(rig.slot->camera_ok, ok);
    if (count >= 1)
        QVERIFY(std::abs(d[2][2] - judged.first()) <= 1 && std::abs(d[2][3] - (box.y + box.height / 2)) <= 1);
    if (count == 2)
        QVERIFY(std::abs(d[3][2] - judged.last()) <= 1);
    QCOMPARE(cv::countNonZero(rig.DefectMask()), 0);
}

void TestJudging::inconsistentRegion_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("mask empty") << -1;
    QTest::newRow("stage not trained") << -2;
    QTest::newRow("box empty") << -3;
}

void TestJudging::inconsistentRegion()
{
    QFETCH(int, code);
    JudgeRig rig;
    rig.para.detect_enable[1] = code == -2 ? 0 : 1;
    rig.para.cnt_net_enable = 1;
    rig.trigger = 3;
    rig.SetTemplate(1, 0, Flat(128));
    rig.SetRegion(1, 0, cv::Rect(10, 10, 40, 40), kFuncWhiteArea, 0, 200, 0);
    rig.SetRegion(1, 1, cv::Rect(60, 10, 40, 40), kFuncWhiteArea, 0, 200, 0);
    if (code == -1)
        rig.slot->roi_mask[1][0] = cv::Mat();
    if (code == -3)
        rig.record->rect_shape[1][0].right = rig.record->rect_shape[1][0].left - 1;
    rig.Train();
    rig.slot->roi_value[1][0] = 77;
    rig.slot->roi_detail[1][0][0][0] = 5;

    rig.SetFrame(Flat(10));
    rig.Judge(1);
    QVERIFY(!rig.slot->camera_ok);
    // The region that could not be judged is shown NG, with nothing found.
    QVERIFY(!rig.slot->roi_ok[1][0]);
    QCOMPARE(rig.slot->roi_value[1][0], 0);
    QCOMPARE(MarkCount(rig.slot->roi_detail[1][0]), 0);
    const QString line = QStringLiteral("REG RUN ERROR = 0, 1, %1").arg(code);
    if (code == -2) {
        // A stage that was never trained has no examined pixels: neither region is judged.
        QCOMPARE(rig.records, QStringList() << line << line);
        QVERIFY(!rig.slot->roi_ok[1][1]);
        QVERIFY(g_listParamROI.isEmpty());
    } else {
        // The other region is judged and is the only one reported to the plant link.
        QCOMPARE(rig.records, QStringList() << line);
        QVERIFY(rig.slot->roi_ok[1][1]);
        QCOMPARE(g_listParamROI.size(), 1);
        QCOMPARE(g_listParamROI[0].roi_id, 1);
        QCOMPARE(g_listParamROI[0].is_alarm, 0);  // the camera is NG already
    }
}

void TestJudging::resultsForPlantLink_data()
{
    QTest::addColumn<int>("linkOn");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<bool>("collected");
    QTest::newRow("link on, cycle reported") << 1 << 5 << true;
    QTest::newRow("link off") << 0 << 5 << false;
    QTest::newRow("no cycle") << 1 << 0 << false;
}

void TestJudging::resultsForPlantLink()
{
    QFETCH(int, linkOn);
    QFETCH(int, trigger);
    QFETCH(bool, collected);
    JudgeRig rig;
    rig.para.cnt_net_enable = linkOn;
    rig.para.enable_display_detail = 0;
    rig.para.minimum_area = 30;
    rig.para.minimum_size = 1;
    rig.trigger = trigger;
    rig.slot->camera_slot = 2;
    for (int t = 0; t < 3; ++t)
        rig.SetTemplate(0, t, Noisy(128, 2, t));
    rig.SetRegion(0, 0, cv::Rect(10, 10, 60, 60), kFuncWhiteArea, 0, 200, 500);
    rig.SetRegion(0, 1, cv::Rect(80, 10, 60, 60), kFuncDefect, 3, 30, 7);
    rig.SetRegion(0, 2, cv::Rect(150, 10, 60, 60), kFuncIgnore);
    rig.SetRegion(0, 3, cv::Rect(10, 80, 60, 60), kFuncBlackArea, 0, 50, 100);
    rig.Train();
    rig.slot->roi_value[0][2] = 9;
    rig.slot->roi_detail[0][2][0][0] = 9;

    cv::Mat frame = Noisy(128, 2, 50);
    frame(cv::Rect(20, 20, 10, 10)).setTo(250);    // 100 white pixels, allowed 500
    frame(cv::Rect(100, 30, 8, 5)).setTo(250);     // a 40-pixel chip, judged against 30
    rig.SetFrame(frame);
    rig.Judge(0);

    QVERIFY(rig.slot->roi_ok[0][0]);
    QVERIFY(!rig.slot->roi_ok[0][1]);
    QVERIFY(rig.slot->roi_ok[0][3]);
    QCOMPARE(rig.slot->roi_value[0][1], 40);
    QCOMPARE(rig.slot->roi_value[0][2], 0);
    QCOMPARE(MarkCount(rig.slot->roi_detail[0][2]), 0);
    QList<param_roi> expected;
    if (collected) {
        // The Defect region reports the limit it was judged against (minimum_area 30),
        // not its own alarm area.
        expected << param_roi{2, 0, 0, kFuncWhiteArea, 100, 0, 500, 1}
                 << param_roi{2, 0, 1, kFuncDefect, 40, 0, 30, 0}
                 << param_roi{2, 0, 3, kFuncBlackArea, 0, 0, 100, 0};
    }
    QCOMPARE(g_listParamROI, expected);
}

void TestJudging::colourFramesJudgedOnGrey()
{
    JudgeRig rig(true);
    const cv::Rect box(20, 20, 100, 80);
    rig.SetRegion(0, 0, box, kFuncWhiteArea, 0, 200, 1000);
    rig.Train();
    cv::Mat frame = Flat(60);
    frame(cv::Rect(30, 30, 40, 30)).setTo(240);
    rig.SetFrame(frame);
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_value[0][0], 1200);
    QVERIFY(!rig.slot->roi_ok[0][0]);
    // Correction does not run on colour frames: the judged frame is the new one.
    QVERIFY(rig.slot->detect_frame == rig.slot->new_frame);
}

void TestJudging::hugeKernelsAreBounded_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("size");     // P0, or min_spot for the area functions
    QTest::addColumn<bool>("allDark"); // the whole box dark, else all but one pixel
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    // A filter side far beyond the box keeps the box whole when all of it is found and
    // nothing otherwise, as any side covering the box does; the region is judged at
    // once, not after minutes and gigabytes.
    const int area = 100 * 80;
    QTest::newRow("black area, a million, all dark") << int(kFuncBlackArea) << 1000000 << true << area << false;
    QTest::newRow("black area, a million, one pixel bright") << int(kFuncBlackArea) << 1000000 << false << 0 << true;
    QTest::newRow("black area, 5000, all dark") << int(kFuncBlackArea) << 5000 << true << area << false;
    QTest::newRow("black num, a million") << int(kFuncBlackNum) << 1000000 << true << 0 << false;
    QTest::newRow("defect, a million") << int(kFuncDefect) << 1000000 << true << 0 << true;
    QTest::newRow("defect, 5000") << int(kFuncDefect) << 5000 << false << 0 << true;
}

void TestJudging::hugeKernelsAreBounded()
{
    QFETCH(int, function);
    QFETCH(int, size);
    QFETCH(bool, allDark);
    QFETCH(int, value);
    QFETCH(bool, ok);
    JudgeRig rig;
    rig.para.enable_display_detail = 1;
    const cv::Rect box(40, 30, 100, 80);
    const bool area = function == kFuncBlackArea;
    if (area)
        rig.para.min_spot = size;
    // black area and black num: at most 50 counts; at most 100 pixels, at least one blob.
    rig.SetRegion(0, 0, box, function, area ? 0 : size, 50, function == kFuncBlackNum ? (9 << 16 | 1) : 100);
    rig.Train();
    cv::Mat frame = Flat(128);
    frame(box).setTo(20);
    if (!allDark)
        frame.at<uchar>(box.y + 40, box.x + 50) = 200;
    rig.SetFrame(frame);
    rig.Judge(0);
    QCOMPARE(rig.slot->roi_value[0][0], value);
    QCOMPARE(rig.slot->roi_ok[0][0], ok);
}

QTEST_GUILESS_MAIN(TestJudging)
void TestJudging::templateWithoutMemoryMakesTheStageNg()
{
    // Stage 0 has two stored templates; a slot that cannot have the memory for the second
    // judges the stage NG on a frame equal to both, and OK once they load whole again.
    WorkDir dir(false);
    JudgeRig rig;
    rig.SetRegion(0, 0, cv::Rect(20, 20, 100, 80), kFuncWhiteArea, 0, 200, 1000);
    const cv::Mat flat = Flat(128);
    QVERIFY(QDir().mkpath(QFileInfo(CameraSlotData::TemplatePath(0, 0, 0)).path()));
    for (int t : {0, 1})
        QVERIFY(WriteBmp(CameraSlotData::TemplatePath(0, 0, t), flat.data, W, H, 8));
    {
        RefusingMemory refusing;
        rig.slot->LoadTemplates();
    }
    QVERIFY(rig.slot->StageShort(0));
    // Stage 1 is not in use: its template 0, the centre mask, is not drawn, so it needs
    // no memory yet.
    QVERIFY(!rig.slot->StageShort(1));
    QVERIFY(rig.slot->temp_image[1][0].empty());
    QCOMPARE(rig.slot->temp_count[0], 1);
    QVERIFY(rig.slot->temp_image[0][1].empty());
    rig.Train();
    rig.SetFrame(flat);
    rig.Judge(0);
    QVERIFY(!rig.slot->camera_ok);

    rig.slot->LoadTemplates();
    QVERIFY(!rig.slot->StageShort(0));
    QCOMPARE(rig.slot->temp_count[0], 2);
    rig.Train();
    rig.Judge(0);
    QVERIFY(rig.slot->camera_ok);
    QVERIFY(rig.slot->roi_ok[0][0]);
}

void TestJudging::trainingWithoutMemoryMakesTheStageNg_data()
{
    QTest::addColumn<int>("need");  // the buffer training makes for the stage
    QTest::newRow("centre mask standing in for template 0") << 0;
    QTest::newRow("examine mask of an Ignore Area") << 1;
    QTest::newRow("examine mask of ignore points") << 2;
}

void TestJudging::trainingWithoutMemoryMakesTheStageNg()
{
    // Buffers made when a stage is trained: a stage trained without the memory for one
    // is judged NG on a frame equal to its template, and OK once trained with it.
    QFETCH(int, need);
    WorkDir dir(false);
    JudgeRig rig;
    rig.SetRegion(0, 0, cv::Rect(20, 20, 100, 80), kFuncDefect, 3, 30, 7);
    const cv::Rect ignored(150, 10, 60, 60);
    cv::Mat frame = Flat(128);
    if (need == 0) {
        rig.slot->LoadTemplates();  // no files
        frame = Flat(0);
        frame(cv::Rect(W / 4, H / 4, 3 * (W / 4) - W / 4 + 1, 3 * (H / 4) - H / 4 + 1)).setTo(255);
    } else if (need == 1) {
        rig.SetRegion(0, 1, ignored, kFuncIgnore);
    } else {
        cv::Mat(H, W, CV_8UC1, rig.slot->IgnoreMask(0)->data())(ignored).setTo(255);
    }
    {
        RefusingMemory refusing;
        rig.Train();
    }
    rig.SetFrame(frame);
    rig.Judge(0);
    QVERIFY(!rig.slot->camera_ok);
    if (need != 0)
        QCOMPARE(rig.records.filter(QStringLiteral("REG RUN ERROR")).size(), 1);  // which region, for the operator

    if (need == 0)
        rig.slot->LoadTemplates();
    rig.Train();
    rig.Judge(0);
    QVERIFY(rig.slot->camera_ok);
    QVERIFY(rig.slot->roi_ok[0][0]);
}

#include "test_judging.moc"

// A judged frame that is not there or not of the image size shows nothing of the mould:
// the camera is NG, with or without regions, instead of passing untouched.
void TestJudging::missingOrMisSizedFrameIsNg_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("region");
    QTest::newRow("empty frame") << 0 << true;
    QTest::newRow("empty frame, no region") << 0 << false;
    QTest::newRow("frame short by one line") << 1 << true;
    QTest::newRow("result mask short by one line") << 2 << true;
}

void TestJudging::missingOrMisSizedFrameIsNg()
{
    QFETCH(int, fault);
    QFETCH(bool, region);
    JudgeRig rig;
    if (region)
        rig.SetRegion(0, 0, cv::Rect(20, 20, 100, 80), kFuncWhiteArea, 0, 200, 1000);
    rig.Train();
    rig.SetFrame(Flat(128));
    rig.Judge(0);
    QVERIFY(rig.slot->camera_ok);

    std::vector<unsigned char>& broken = fault == 2 ? rig.slot->defect_mask : rig.slot->detect_frame;
    broken.resize(fault == 0 ? 0 : broken.size() - W);
    rig.engine->Run(0);
    QVERIFY(!rig.slot->camera_ok);
}
