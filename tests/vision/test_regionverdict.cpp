/*
 * Pins how a measured value turns into an OK or NG verdict, together with the steps around it:
 * grey windows, kernel sizes, clipping of the region box, stored edges and marks, and the result
 * record. No image is measured; values, counts and edges are handed in as plain numbers, so the
 * tables can sit just below, at and above a limit. The region parameters P0, P1 and P2 change
 * meaning with the function, so a table is only valid for the functions it names. The tests share
 * no state, since settings, edges and detail arrays are built afresh in each one.
 */
#include <QtTest>

#include "vision/measure.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

// minimum_size 3 and min_spot 4 differ on purpose of the kernel test: a result of 3 or 4 there
// shows which setting was read. Changing either number changes the expected kernels in
// kernelSizes_data.
JudgeSettings Settings(int displayDetail, int templateIsNg, int minimumArea = 100)
{
    JudgeSettings s;
    s.enable_display_detail = displayDetail;
    s.template_is_ng = templateIsNg;
    s.minimum_area = minimumArea;
    s.minimum_size = 3;
    s.min_spot = 4;
    return s;
}

// Builds a measurement that agrees with itself, as JudgeDistance reads it. With one edge, last
// repeats first and distance keeps its default.
EdgeMeasurement Edges(int count, cv::Point2d first, cv::Point2d last = {})
{
    EdgeMeasurement m;
    m.count = count;
    m.first = first;
    m.last = count >= 2 ? last : first;
    if (count >= 2)
        m.distance = DistP2P(m.first, m.last);
    // The value is cut, not rounded: one edge at x 100.7 gives 100, and a distance of 50.3 gives
    // 50. No edge gives 0.
    m.value = count == 0 ? 0 : count == 1 ? int(first.x) : int(m.distance);
    return m;
}

}  // namespace

// Qt Test finds the tests through the private slots and runs them in this order. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row; the slots
// without one run once.
class TestRegionVerdict : public QObject {
    Q_OBJECT
private slots:
    void defect_data();
    void defect();
    void spotWindow_data();
    void spotWindow();
    void spot_data();
    void spot();
    void areaWindowsAndLimit_data();
    void areaWindowsAndLimit();
    void similarity_data();
    void similarity();
    void countLimits_data();
    void countLimits();
    void kernelSizes_data();
    void kernelSizes();
    void countKernelSwallowsBox_data();
    void countKernelSwallowsBox();
    void distance_data();
    void distance();
    void measuredEdgesStored();
    void consistency_data();
    void consistency();
    void partlyOutsideBoxIsClipped();
    void marksCappedAt99();
    void paramRoiRecord_data();
    void paramRoiRecord();
};

// Two switches are crossed here. Display detail picks the limit, P2 when on and minimum_area when
// off; template_is_ng turns the comparison round, so that the limit becomes the least area that
// must be found. The limit in force is expected in premax in both directions.
void TestRegionVerdict::defect_data()
{
    QTest::addColumn<int>("displayDetail");
    QTest::addColumn<int>("templateIsNg");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("premax");

    // Per-region alarm area P2 = 40 (display detail on); minimum_area 100 otherwise.
    QTest::newRow("own limit, below") << 1 << 0 << 40 << 39 << true << 40;
    QTest::newRow("own limit, at") << 1 << 0 << 40 << 40 << true << 40;
    QTest::newRow("own limit, above") << 1 << 0 << 40 << 41 << false << 40;
    QTest::newRow("setting limit, at") << 0 << 0 << 40 << 100 << true << 100;
    QTest::newRow("setting limit, above") << 0 << 0 << 40 << 101 << false << 100;
    // 60 is over P2 (40) but under minimum_area (100), so this row passes only if P2 is left out
    // while display detail is off.
    QTest::newRow("setting limit, P2 would fail") << 0 << 0 << 40 << 60 << true << 100;
    // Templates show the fault: too little found is NG, the limit itself is OK.
    QTest::newRow("template NG, nothing found") << 1 << 1 << 100 << 0 << false << 100;
    QTest::newRow("template NG, below") << 1 << 1 << 100 << 99 << false << 100;
    QTest::newRow("template NG, at") << 1 << 1 << 100 << 100 << true << 100;
    QTest::newRow("template NG, above") << 1 << 1 << 100 << 500 << true << 100;
    // The reverse case: 50 would reach P2 (5), but the limit in force is 100 and the template
    // shows the fault, so 50 is too little.
    QTest::newRow("template NG, setting limit") << 0 << 1 << 5 << 50 << false << 100;
}

void TestRegionVerdict::defect()
{
    QFETCH(int, displayDetail);
    QFETCH(int, templateIsNg);
    QFETCH(int, p2);
    QFETCH(int, value);
    QFETCH(bool, ok);
    QFETCH(int, premax);
    // P1 is 45 here, a number that must not turn up in the verdict: premin stays 0 even when the
    // limit acts as a minimum.
    const RegionVerdict v = JudgeMeasuredValue(kFuncDefect, value, 45, p2, Settings(displayDetail, templateIsNg));
    QCOMPARE(v.ok, ok);
    QCOMPARE(v.premin, 0);
    QCOMPARE(v.premax, premax);
}

// P0 packs two grey levels into its low bytes, in either order; the smaller one must come out as
// lo. For example 200 | 30 << 8 is 7880, with 200 in byte 0 and 30 in byte 1, and gives the window
// 30 to 200.
void TestRegionVerdict::spotWindow_data()
{
    QTest::addColumn<int>("p0");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");

    QTest::newRow("200 low, 30 high") << (200 | 30 << 8) << 30 << 200;
    QTest::newRow("30 low, 200 high") << (30 | 200 << 8) << 30 << 200;
    QTest::newRow("one grey") << (77 | 77 << 8) << 77 << 77;
    // The top byte sets the sign bit, so P0 arrives as a negative int. Each byte has to be masked
    // out for the window to stay 10 to 20.
    QTest::newRow("bits above 15 ignored") << int(0xAB000000u | 10 | 20 << 8) << 10 << 20;
    QTest::newRow("zero") << 0 << 0 << 0;
}

void TestRegionVerdict::spotWindow()
{
    QFETCH(int, p0);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QVERIFY(IsGreyWindowFunction(kFuncSpot));
    // Spot takes its window from P0 alone; 999 as P1 must have no effect.
    const GreyWindow w = GreyWindowOf(kFuncSpot, p0, 999);
    QCOMPARE(w.lo, lo);
    QCOMPARE(w.hi, hi);
}

void TestRegionVerdict::spot_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");

    // Minimum area P1 = 10, maximum P2 = 50.
    QTest::newRow("nothing") << 0 << false;
    QTest::newRow("below minimum") << 9 << false;
    QTest::newRow("at minimum") << 10 << true;
    QTest::newRow("between") << 30 << true;
    QTest::newRow("at maximum") << 50 << true;
    QTest::newRow("above maximum") << 51 << false;
}

void TestRegionVerdict::spot()
{
    QFETCH(int, value);
    QFETCH(bool, ok);
    // template_is_ng is on, yet Spot must not turn its comparison round: the area has to lie
    // within P1 to P2, both ends included.
    const RegionVerdict v = JudgeMeasuredValue(kFuncSpot, value, 10, 50, Settings(0, 1));
    QCOMPARE(v.ok, ok);
    QCOMPARE(v.premin, 10);
    QCOMPARE(v.premax, 50);
}

// A black window runs from 0 up to the level in P1, a white one from that level up to 255. Only
// the low byte of P1 counts: 0x1234 gives 0x34, which is 52, and 0x1FF gives 255.
void TestRegionVerdict::areaWindowsAndLimit_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");

    // Area limit P2 = 100.
    QTest::newRow("black, below") << int(kFuncBlackArea) << 50 << 0 << 50 << 99 << true;
    QTest::newRow("black, at") << int(kFuncBlackArea) << 50 << 0 << 50 << 100 << true;
    QTest::newRow("black, above") << int(kFuncBlackArea) << 50 << 0 << 50 << 101 << false;
    QTest::newRow("black, byte 0 of P1") << int(kFuncBlackArea) << 0x1234 << 0 << 0x34 << 0 << true;
    QTest::newRow("white, below") << int(kFuncWhiteArea) << 200 << 200 << 255 << 0 << true;
    QTest::newRow("white, at") << int(kFuncWhiteArea) << 200 << 200 << 255 << 100 << true;
    QTest::newRow("white, above") << int(kFuncWhiteArea) << 200 << 200 << 255 << 101 << false;
    QTest::newRow("white num window") << int(kFuncWhiteNum) << 0x1FF << 255 << 255 << 0 << false;
    QTest::newRow("black num window") << int(kFuncBlackNum) << 60 << 0 << 60 << 0 << false;
}

void TestRegionVerdict::areaWindowsAndLimit()
{
    QFETCH(int, function);
    QFETCH(int, p1);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, value);
    QFETCH(bool, ok);
    QVERIFY(IsGreyWindowFunction(function));
    // These functions must ignore P0. Read the way Spot reads it, 0xFFFF would give the window 255
    // to 255 and fail the rows that expect another one.
    const GreyWindow w = GreyWindowOf(function, 0xFFFF, p1);
    QCOMPARE(w.lo, lo);
    QCOMPARE(w.hi, hi);
    // The count functions are checked for their window only, because their P2 holds two packed
    // limits and not an area. countLimits judges them, and their value and ok columns are not
    // compared here.
    if (function == kFuncBlackArea || function == kFuncWhiteArea) {
        const RegionVerdict v = JudgeMeasuredValue(function, value, p1, 100, Settings(0, 0));
        QCOMPARE(v.ok, ok);
        QCOMPARE(v.premin, 0);
        QCOMPARE(v.premax, 100);
    }
}

void TestRegionVerdict::similarity_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no model scores 0") << 0 << false;
    QTest::newRow("below") << 79 << false;
    QTest::newRow("at") << 80 << true;
    QTest::newRow("above") << 81 << true;
}

void TestRegionVerdict::similarity()
{
    QFETCH(int, score);
    QFETCH(bool, ok);
    QVERIFY(!IsGreyWindowFunction(kFuncSimilarity));
    // P1 (80) is the lowest score that passes. P2 plays no part, and premax is reported as -1
    // instead of an upper limit.
    const RegionVerdict v = JudgeMeasuredValue(kFuncSimilarity, score, 80, 12345, Settings(0, 0));
    QCOMPARE(v.ok, ok);
    QCOMPARE(v.premin, 80);
    QCOMPARE(v.premax, -1);
}

void TestRegionVerdict::countLimits_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");

    // P2 of a count function carries the minimum in its low 16 bits and the maximum in its high 16
    // bits: 5 * 65536 + 2 = 327682 means 2 to 5.
    const int twoToFive = 5 * 65536 + 2;
    for (int n = 0; n <= 7; ++n) {
        QTest::addRow("white num 2..5, %d", n) << int(kFuncWhiteNum) << twoToFive << n << (n >= 2 && n <= 5) << 2 << 5;
    }
    QTest::newRow("black num 2..5, 6") << int(kFuncBlackNum) << twoToFive << 6 << false << 2 << 5;
    QTest::newRow("black num 2..5, 3") << int(kFuncBlackNum) << twoToFive << 3 << true << 2 << 5;
    // The halves are unsigned: a high half of 40000 is a limit, not a negative number.
    QTest::newRow("high half unsigned") << int(kFuncWhiteNum) << int(40000u << 16 | 1u) << 39999 << true << 1 << 40000;
    // Both halves have their top bit set. Read as a signed 16-bit number, 50000 would be -15536
    // and the reported minimum would be wrong.
    QTest::newRow("low half unsigned") << int(kFuncWhiteNum) << int(65535u << 16 | 50000u) << 49999 << false << 50000
                                       << 65535;
    // With an empty high half the maximum is reported as 0. A count of 1 is NG because it is below
    // the minimum of 3.
    QTest::newRow("no maximum set") << int(kFuncWhiteNum) << 3 << 1 << false << 3 << 0;
}

void TestRegionVerdict::countLimits()
{
    QFETCH(int, function);
    QFETCH(int, p2);
    QFETCH(int, count);
    QFETCH(bool, ok);
    QFETCH(int, low);
    QFETCH(int, high);
    const RegionVerdict v = JudgeMeasuredValue(function, count, 200, p2, Settings(0, 0));
    QCOMPARE(v.ok, ok);
    QCOMPARE(v.premin, low);
    QCOMPARE(v.premax, high);
}

// Defect takes its kernel from P0 or minimum_size depending on display detail, Spot and the area
// functions take min_spot, and the count functions turn P0 into 2 * P0 + 1. The result must never
// fall below 1 in these rows, whatever P0 holds.
void TestRegionVerdict::kernelSizes_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("p0");
    QTest::addColumn<int>("displayDetail");
    QTest::addColumn<int>("kernel");

    QTest::newRow("defect, own filter") << int(kFuncDefect) << 7 << 1 << 7;
    QTest::newRow("defect, setting filter") << int(kFuncDefect) << 7 << 0 << 3;
    QTest::newRow("defect, own filter 0") << int(kFuncDefect) << 0 << 1 << 1;
    QTest::newRow("similarity") << int(kFuncSimilarity) << 9 << 1 << 1;
    QTest::newRow("spot") << int(kFuncSpot) << 9 << 1 << 4;
    QTest::newRow("black area") << int(kFuncBlackArea) << 9 << 0 << 4;
    QTest::newRow("white area") << int(kFuncWhiteArea) << 9 << 0 << 4;
    // 2 * 40 + 1 = 81.
    QTest::newRow("white num") << int(kFuncWhiteNum) << 40 << 0 << 81;
    QTest::newRow("black num 0") << int(kFuncBlackNum) << 0 << 0 << 1;
    // 2 * -5 + 1 would be -9, which is no kernel size, so it is raised to 1.
    QTest::newRow("black num negative") << int(kFuncBlackNum) << -5 << 0 << 1;
    // Doubling this P0 does not fit in an int, so the bound has to take hold before the arithmetic
    // overflows. The largest size is 1 << 20.
    QTest::newRow("white num huge") << int(kFuncWhiteNum) << 0x7FFFFFFF << 0 << (1 << 20);
}

void TestRegionVerdict::kernelSizes()
{
    QFETCH(int, function);
    QFETCH(int, p0);
    QFETCH(int, displayDetail);
    QFETCH(int, kernel);
    QCOMPARE(KernelSizeOf(function, p0, Settings(displayDetail, 0)), kernel);
}

// The rule is kernel >= 2 * (shorter side / 2) - 3 with whole-number division. A shorter side of
// 60 or 61 gives 57 both times, so 57 swallows the box and 55 does not.
void TestRegionVerdict::countKernelSwallowsBox_data()
{
    QTest::addColumn<int>("kernel");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("swallows");

    QTest::newRow("81 in 100 x 60") << 81 << QSize(100, 60) << true;  // 81 >= 2 * 30 - 3
    QTest::newRow("57 in 100 x 60, at") << 57 << QSize(100, 60) << true;
    QTest::newRow("55 in 100 x 60, below") << 55 << QSize(100, 60) << false;
    QTest::newRow("odd side rounds down") << 57 << QSize(61, 200) << true;
    QTest::newRow("small kernel, tiny box") << 1 << QSize(4, 4) << true;  // 1 >= 2 * 2 - 3
    QTest::newRow("small kernel, odd side at") << 1 << QSize(5, 5) << true;     // 1 >= 2 * 2 - 3
    // 2 * 3 - 3 = 3, so a kernel of 1 leaves something of this box.
    QTest::newRow("small kernel, small box") << 1 << QSize(6, 6) << false;
}

void TestRegionVerdict::countKernelSwallowsBox()
{
    QFETCH(int, kernel);
    QFETCH(QSize, box);
    QFETCH(bool, swallows);
    QCOMPARE(CountKernelSwallowsBox(kernel, cv::Size(box.width(), box.height())), swallows);
}

// A distance is OK only if as many edges are found as were trained, at least one, and P2 is kept.
// With one edge P2 limits how far it lies from the reference, measured from whole pixels: (100.7,
// 40.2) is cut to (100, 40) and passes even with P2 = 0.
void TestRegionVerdict::distance_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("last");
    QTest::addColumn<int>("refCount");
    QTest::addColumn<QPoint>("refFirst");
    QTest::addColumn<int>("p2");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    const QPoint ref(100, 40);
    QTest::newRow("no edge") << 0 << QPointF() << QPointF() << 0 << ref << 50 << false << 0;
    // Finding nothing is NG even when training found nothing either, however wide P2 is.
    QTest::newRow("no edge, trained with none") << 0 << QPointF() << QPointF() << 0 << ref << 5000 << false << 0;
    // One edge: its x is the value; OK within P2 of the single reference edge.
    QTest::newRow("one, in place") << 1 << QPointF(100.7, 40.2) << QPointF() << 1 << ref << 0 << true << 100;
    // The edge is 3 right and 4 down of the reference, so exactly 5 away. One pixel further right
    // it is about 5.66 away and fails.
    QTest::newRow("one, at limit") << 1 << QPointF(103, 44) << QPointF() << 1 << ref << 5 << true << 103;
    QTest::newRow("one, beyond limit") << 1 << QPointF(104, 44) << QPointF() << 1 << ref << 5 << false << 104;
    QTest::newRow("one, trained with two") << 1 << QPointF(100, 40) << QPointF() << 2 << ref << 50 << false << 100;
    QTest::newRow("one, trained with none") << 1 << QPointF(100, 40) << QPointF() << 0 << ref << 50 << false << 100;
    // Two: the distance is the value; NG above P2 or when not trained with two.
    QTest::newRow("two, below") << 2 << QPointF(10, 20) << QPointF(40, 60) << 2 << ref << 51 << true << 50;
    QTest::newRow("two, at") << 2 << QPointF(10, 20) << QPointF(40, 60) << 2 << ref << 50 << true << 50;
    // The distance is about 50.3, so it is NG against 50 although the reported value is 50. The
    // comparison must use the uncut distance.
    QTest::newRow("two, above") << 2 << QPointF(10, 20) << QPointF(40.5, 60) << 2 << ref << 50 << false << 50;
    QTest::newRow("two, trained with one") << 2 << QPointF(10, 20) << QPointF(11, 20) << 1 << ref << 5000 << false << 1;
}

void TestRegionVerdict::distance()
{
    QFETCH(int, count);
    QFETCH(QPointF, first);
    QFETCH(QPointF, last);
    QFETCH(int, refCount);
    QFETCH(QPoint, refFirst);
    QFETCH(int, p2);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const DistanceVerdict d = JudgeDistance(Edges(count, {first.x(), first.y()}, {last.x(), last.y()}), refCount,
                                            cv::Point(refFirst.x(), refFirst.y()), p2);
    QCOMPARE(d.verdict.ok, ok);
    QCOMPARE(d.value, value);
    QCOMPARE(d.verdict.premin, 0);
    QCOMPARE(d.verdict.premax, p2);
}

// Reference and measurement share the array: entry 1 holds the reference count and then the
// measured count, entry 2 the first reference edge and then the first measured one, and the last
// measured edge fills words 2 and 3 of entry 3. Storing must touch the measured half only, or
// later judgements would compare against a changed reference.
void TestRegionVerdict::measuredEdgesStored()
{
    CameraSlotData::RoiDetail detail{};
    // Training's reference: one edge at (100, 40); entry 3 words 0, 1 unused.
    detail[1][0] = 1;
    detail[2][0] = 100;
    detail[2][1] = 40;
    detail[3][0] = 7;
    detail[3][1] = 8;

    StoreMeasuredEdges(detail, Edges(2, {10.9, 20.2}, {40.6, 60.9}));
    QCOMPARE(detail[1][1], 2);
    QCOMPARE(detail[2][2], 10);
    QCOMPARE(detail[2][3], 20);
    QCOMPARE(detail[3][2], 40);
    QCOMPARE(detail[3][3], 60);
    // The reference is left as training stored it.
    QCOMPARE(ReferenceEdgeCount(detail), 1);
    QCOMPARE(ReferenceFirstEdge(detail), cv::Point(100, 40));
    QCOMPARE(detail[3][0], 7);
    QCOMPARE(detail[3][1], 8);

    // Without an edge the measured count must return to 0, so that the 2 stored before does not
    // linger.
    StoreMeasuredEdges(detail, Edges(0, {}));
    QCOMPARE(detail[1][1], 0);
    QCOMPARE(ReferenceEdgeCount(detail), 1);
}

// The code names the first check that fails, so the order matters: empty mask -1, empty examine
// mask -2, box without area or outside the image -3, and last a mask whose size differs from the
// box, again -1.
void TestRegionVerdict::consistency_data()
{
    QTest::addColumn<QSize>("mask");
    QTest::addColumn<QSize>("examine");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("code");

    const QSize image(200, 100);
    QTest::newRow("consistent") << QSize(20, 10) << image << QRect(5, 5, 20, 10) << 0;
    QTest::newRow("mask empty") << QSize(0, 0) << image << QRect(5, 5, 20, 10) << -1;
    QTest::newRow("mask without columns") << QSize(0, 10) << image << QRect(5, 5, 20, 10) << -1;
    QTest::newRow("mask empty comes first") << QSize(0, 0) << QSize(0, 0) << QRect(5, 5, 0, 0) << -1;
    QTest::newRow("examine mask empty") << QSize(20, 10) << QSize(0, 0) << QRect(5, 5, 20, 10) << -2;
    QTest::newRow("examine before box") << QSize(20, 10) << QSize(0, 0) << QRect(5, 5, 0, 10) << -2;
    // The mask does not match this box either, but the box check comes before the size comparison
    // and gives -3.
    QTest::newRow("box without width") << QSize(20, 10) << image << QRect(5, 5, 0, 10) << -3;
    QTest::newRow("box without height") << QSize(20, 10) << image << QRect(5, 5, 20, -1) << -3;
    QTest::newRow("box outside image") << QSize(20, 10) << image << QRect(300, 5, 20, 10) << -3;
    QTest::newRow("mask not of the box") << QSize(21, 10) << image << QRect(5, 5, 20, 10) << -1;
}

void TestRegionVerdict::consistency()
{
    QFETCH(QSize, mask);
    QFETCH(QSize, examine);
    QFETCH(QRect, box);
    QFETCH(int, code);
    const cv::Mat m(mask.height(), mask.width(), CV_8UC1, cv::Scalar(255));
    const cv::Mat e(examine.height(), examine.width(), CV_8UC1, cv::Scalar(255));
    const RegionWindow w =
        RegionWindowOf(cv::Rect(box.x(), box.y(), box.width(), box.height()), m, e, cv::Size(200, 100));
    QCOMPARE(w.code, code);
    if (code == 0) {
        QCOMPARE(w.box, cv::Rect(5, 5, 20, 10));
        QCOMPARE(w.mask.size(), cv::Size(20, 10));
    }
    QCOMPARE(RegionRunErrorText(0, 1, code), QStringLiteral("REG RUN ERROR = 0, 1, %1").arg(code));
}

void TestRegionVerdict::partlyOutsideBoxIsClipped()
{
    // A box running over the right and bottom border keeps the part of its mask inside.
    cv::Mat mask(10, 20, CV_8UC1);
    // Each pixel gets its own value, at most 9 * 20 + 19 = 199, which fits in a byte. A pixel of
    // the clipped mask therefore tells which original pixel it came from.
    for (int y = 0; y < mask.rows; ++y) {
        for (int x = 0; x < mask.cols; ++x)
            mask.at<uchar>(y, x) = uchar(y * 20 + x);
    }
    const cv::Mat examine(100, 200, CV_8UC1, cv::Scalar(255));
    const RegionWindow w = RegionWindowOf(cv::Rect(190, 95, 20, 10), mask, examine, cv::Size(200, 100));
    QCOMPARE(w.code, 0);
    QCOMPARE(w.box, cv::Rect(190, 95, 10, 5));
    QCOMPARE(w.mask.size(), cv::Size(10, 5));
    QCOMPARE(int(w.mask.at<uchar>(0, 0)), 0);
    QCOMPARE(int(w.mask.at<uchar>(4, 9)), 4 * 20 + 9);

    // Here the clipping cuts 5 columns and 3 rows from the start, so the mask has to be shifted
    // along with the box: its first pixel is the old column 5 of row 3, value 65.
    const RegionWindow left = RegionWindowOf(cv::Rect(-5, -3, 20, 10), mask, examine, cv::Size(200, 100));
    QCOMPARE(left.box, cv::Rect(0, 0, 15, 7));
    QCOMPARE(int(left.mask.at<uchar>(0, 0)), 3 * 20 + 5);
}

// Entry 0 word 0 counts the marks, and the marks follow from entry 1 as left, top, right and
// bottom, with right and bottom as position plus size. The cap keeps the last mark in entry 99.
void TestRegionVerdict::marksCappedAt99()
{
    CameraSlotData::RoiDetail detail{};
    detail[0][0] = 42;  // marks of an earlier judgement
    ClearMarks(detail);
    QCOMPARE(MarkCount(detail), 0);
    // AddMark reports whether the mark was taken. The last 51 of the 150 are refused and must
    // neither raise the count nor overwrite entry 99, which keeps the mark of i = 98: 98 + 3 = 101
    // and 196 + 4 = 200.
    for (int i = 0; i < 150; ++i)
        QCOMPARE(AddMark(detail, cv::Rect(i, 2 * i, 3, 4)), i < 99);
    QCOMPARE(MarkCount(detail), 99);
    QCOMPARE(detail[1], (std::array<int, 4>{0, 0, 3, 4}));
    QCOMPARE(detail[99], (std::array<int, 4>{98, 196, 101, 200}));
}

// is_alarm is 1 only if the region and the camera are both OK; an OK region after an NG one
// already gets 0.
void TestRegionVerdict::paramRoiRecord_data()
{
    QTest::addColumn<bool>("regionOk");
    QTest::addColumn<bool>("cameraOk");
    QTest::addColumn<int>("isAlarm");
    QTest::newRow("OK, camera OK") << true << true << 1;
    QTest::newRow("OK after an NG region") << true << false << 0;
    QTest::newRow("NG") << false << false << 0;
}

void TestRegionVerdict::paramRoiRecord()
{
    QFETCH(bool, regionOk);
    QFETCH(bool, cameraOk);
    QFETCH(int, isAlarm);
    RegionVerdict v;
    v.ok = regionOk;
    v.premin = 2;
    v.premax = 5;
    // The numbers passed in differ from one another, so two swapped fields would show up in the
    // comparisons.
    const param_roi r = MakeParamRoi(3, 1, 17, kFuncWhiteNum, 4, v, cameraOk);
    QCOMPARE(r.camera_id, 3);
    QCOMPARE(r.detect_id, 1);
    QCOMPARE(r.roi_id, 17);
    QCOMPARE(r.algorithm_type, int(kFuncWhiteNum));
    QCOMPARE(r.algorithm_result, 4);
    QCOMPARE(r.algorithm_premin, 2);
    QCOMPARE(r.algorithm_premax, 5);
    QCOMPARE(r.is_alarm, isAlarm);
}

// Runs the tests with a core application and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRegionVerdict)
#include "test_regionverdict.moc"
