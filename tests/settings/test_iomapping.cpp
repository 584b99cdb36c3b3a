// The multi-detection I/O mapping as a model: the staircase of ticks, the input
// cascade, what a new detection count keeps, and what confirm writes.
#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"
#include "settings/iomapping.h"

#include <QTest>

namespace {

// The record of a panel in multi-detection with n detections and nothing assigned.
WizardPara Record(int n)
{
    WizardPara p;
    p.system_function = p.system_function_set = 4;
    p.custom_detect_num = n;
    // All eight slots are filled whatever n is. -1 marks an output with no row assigned, and the
    // identity name orders leave every caption unswitched until a test changes them.
    for (int i = 0; i < 8; ++i) {
        p.output_detect[i] = -1;
        p.input_name_order[i] = i;
        p.output_name_order[i] = i;
    }
    p.detect_out_of_order = 1;
    return p;
}

// The disabled boxes of the visible grid, as "row:box".
QStringList Disabled(const IOMapping& m)
{
    // Only the DetectNum() by DetectNum() corner is scanned, so with 5 detections a box in row 6
    // is not reported.
    QStringList out;
    for (int r = 0; r < m.DetectNum(); ++r)
        for (int b = 0; b < m.DetectNum(); ++b)
            if (!m.Enabled(r, b))
                out << QStringLiteral("%1:%2").arg(r).arg(b);
    return out;
}

// Ranges include both ends: {0, {3, 7}} gives "0:3" to "0:7", the same form and order that
// Disabled() produces.
QStringList Boxes(std::initializer_list<std::pair<int, std::pair<int, int>>> rowsAndRanges)
{
    QStringList out;
    for (const auto& [row, range] : rowsAndRanges)
        for (int b = range.first; b <= range.second; ++b)
            out << QStringLiteral("%1:%2").arg(row).arg(b);
    return out;
}

}  // namespace

// Each test builds its own IOMapping from a fresh Record(), so ticks and inputs do not carry over
// from one test to the next.
class TestIOMapping : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FillLanStr(); }
    void tickDisablesTheStaircase();
    void untickBringsBackOnlyWhatNoTickHolds_data();
    void untickBringsBackOnlyWhatNoTickHolds();
    void fewerDetectionsDropTheirRows();
    void inputCascade();
    void acceptNeedsTheLastDetection();
    void boxCaptionsNameTheSwitchedOutputs();
    void damagedStoredWordsOpenAsNone();
    void resetUnticksEverything();
};

void TestIOMapping::tickDisablesTheStaircase()
{
    IOMapping m;
    m.Init(Record(8));
    m.Click(1, 3, true);
    // OutputDetect is indexed by box and returns the row that ticks it, so a box belongs to one
    // row at most.
    QCOMPARE(m.OutputDetect(3), 1);
    // A tick at (1, 3) leaves earlier rows only the boxes before 3 and later rows only those after
    // it. Row 0 loses 3 to 7 and rows 2 to 7 lose 0 to 3, 29 boxes in all.
    QStringList expected = Boxes({{0, {3, 7}}});
    for (int r = 2; r < 8; ++r)
        expected += Boxes({{r, {0, 3}}});
    expected.sort();
    QStringList disabled = Disabled(m);
    disabled.sort();
    QCOMPARE(disabled, expected);
    // Row 1 still takes any other box.
    for (int b = 0; b < 8; ++b)
        QVERIFY(m.Enabled(1, b));
    // A disabled box cannot be ticked.
    m.Click(0, 5, true);
    QVERIFY(!m.Ticked(0, 5));
    QCOMPARE(m.OutputDetect(5), -1);
}

void TestIOMapping::untickBringsBackOnlyWhatNoTickHolds_data()
{
    QTest::addColumn<bool>("otherTick");
    QTest::newRow("alone") << false;
    QTest::newRow("with a tick at (4, 6)") << true;
}

void TestIOMapping::untickBringsBackOnlyWhatNoTickHolds()
{
    QFETCH(bool, otherTick);
    IOMapping m;
    m.Init(Record(8));
    // The reference model never sees the tick at (1, 3), so equality proves that ticking and
    // unticking leaves no trace.
    IOMapping expected;
    expected.Init(Record(8));
    if (otherTick) {
        // The two staircases overlap: (4, 6) also holds boxes 6 and 7 of row 0 and boxes 0 to 3 of
        // rows 5 to 7. Those must stay disabled when (1, 3) is unticked.
        m.Click(4, 6, true);
        expected.Click(4, 6, true);
    }
    m.Click(1, 3, true);
    m.Click(1, 3, false);
    QCOMPARE(m.OutputDetect(3), -1);
    QCOMPARE(Disabled(m), Disabled(expected));
    QCOMPARE(m.OutputDetect(6), otherTick ? 4 : -1);
}

void TestIOMapping::fewerDetectionsDropTheirRows()
{
    IOMapping m;
    m.Init(Record(6));
    m.Click(0, 0, true);
    m.Click(1, 3, true);
    m.Click(2, 4, true);
    m.Click(3, 5, true);
    // The argument is the count less 2, so 2 here means four detections. Boxes 4 and 5 vanish, and
    // rows 2 and 3 lose their ticks although the rows themselves remain.
    m.ChangeDetectNum(4 - 2);
    QCOMPARE(m.OutputDetect(4), -1);
    QCOMPARE(m.OutputDetect(5), -1);
    QCOMPARE(m.OutputDetect(3), 1);
    QVERIFY(m.Ticked(1, 3) && m.Ticked(0, 0));
    // This record still says 6 detections, so the 4 found after Accept was written by it.
    WizardPara edit = Record(6);
    QVERIFY(m.Accept(edit));
    QCOMPARE(edit.custom_detect_num, 4);
    QCOMPARE(edit.output_detect[4], -1);
    QCOMPARE(edit.output_detect[5], -1);
    QCOMPARE(edit.output_detect[3], 1);
}

void TestIOMapping::inputCascade()
{
    WizardPara p = Record(8);
    const int inputs[8] = {0, 1, 2, 4, 4, 6, 7, 7};
    for (int r = 0; r < 8; ++r)
        p.custom_input[r] = inputs[r];
    IOMapping m;
    m.Init(p);
    // A row's list starts at the position of the row above: row 2 stands at 2, so row 3 offers
    // nothing lower.
    QCOMPARE(m.FirstOffered(3), 2);
    // Row 2 picks input position 5 (its items start at position 1).
    m.ChangeInput(2, 5 - m.FirstOffered(2));
    // Rows 3 and 4 stood at 4, below the new 5, and are raised to it. Rows 5 to 7 already stand at
    // 6, 7 and 7 and keep their places.
    QCOMPARE(m.InputPosition(2), 5);
    QCOMPARE(m.InputPosition(3), 5);
    QCOMPARE(m.InputPosition(4), 5);
    QCOMPARE(m.InputPosition(5), 6);
    QCOMPARE(m.InputPosition(6), 7);
    QCOMPARE(m.InputPosition(7), 7);
    QCOMPARE(m.FirstOffered(3), 5);
    // Positions 5, 6 and 7 are left to offer.
    QCOMPARE(m.InputItems(3, 1).size(), 3);
    QCOMPARE(m.InputItems(3, 1).first(), QString::fromUtf8(gInName[5][1]));
}

void TestIOMapping::acceptNeedsTheLastDetection()
{
    IOMapping m;
    WizardPara p = Record(3);
    m.Init(p);
    WizardPara edit = p;
    edit.output_detect[0] = 5;  // marks "not written"
    QVERIFY(!m.Accept(edit));
    QCOMPARE(edit.output_detect[0], 5);
    // Box 2, the last of three, is ticked by row 1. Accept then passes although row 2 has no tick
    // and box 1 stays at -1.
    m.Click(0, 0, true);
    m.Click(1, 2, true);
    m.ChangeCutMode(1, 3);
    m.SetNotSequential(true);
    QVERIFY(m.Accept(edit));
    QCOMPARE((QList<int>{edit.output_detect[0], edit.output_detect[1], edit.output_detect[2]}), (QList<int>{0, -1, 1}));
    QCOMPARE(edit.custom_cut_mode[1], 3);
    // The stored flag is the inverse of the setter: not sequential is written as 0, while Record()
    // starts it at 1.
    QCOMPARE(edit.detect_out_of_order, 0);
}

void TestIOMapping::boxCaptionsNameTheSwitchedOutputs()
{
    WizardPara p = Record(3);
    // Three different leading values show which entry each box reads. With three detections box k
    // takes entry (k + 1) % 3, so boxes 0, 1 and 2 show names 3, 12 and 8.
    const int orders[8] = {8, 3, 12, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        p.output_name_order[i] = orders[i];
    IOMapping m;
    m.Init(p);
    QCOMPARE((QStringList{m.BoxCaption(0, 1), m.BoxCaption(1, 1), m.BoxCaption(2, 1)}),
             (QStringList{QString::fromUtf8(gOutName[3][1]), QString::fromUtf8(gOutName[12][1]),
                          QString::fromUtf8(gOutName[8][1])}));
}

void TestIOMapping::damagedStoredWordsOpenAsNone()
{
    WizardPara p = Record(4);
    // Out-of-range rows load as -1, while a bad input, cut mode or name order falls back to 0.
    // Name order entry 1 is the damaged one because box 0 takes its caption from it.
    p.output_detect[1] = 9;
    p.output_detect[2] = -7;
    p.custom_input[0] = 12;
    p.custom_cut_mode[0] = 6;
    p.output_name_order[1] = 99;
    IOMapping m;
    m.Init(p);
    QCOMPARE(m.OutputDetect(1), -1);
    QCOMPARE(m.OutputDetect(2), -1);
    QCOMPARE(m.InputPosition(0), 0);
    QCOMPARE(m.CutMode(0), 0);
    QCOMPARE(m.BoxCaption(0, 1), QString::fromUtf8(gOutName[0][1]));
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
            QVERIFY(!m.Ticked(r, b));
}

void TestIOMapping::resetUnticksEverything()
{
    IOMapping m;
    m.Init(Record(5));
    m.Click(0, 1, true);
    m.Click(2, 4, true);
    m.ChangeInput(1, 2);
    m.Reset();
    for (int j = 0; j < 8; ++j)
        QCOMPARE(m.OutputDetect(j), -1);
    QVERIFY(Disabled(m).isEmpty());
    // Reset clears ticks only; the input chosen for row 1 survives it.
    QCOMPARE(m.InputPosition(1), 2);
}

QTEST_MAIN(TestIOMapping)
#include "test_iomapping.moc"
