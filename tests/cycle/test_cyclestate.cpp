// The cycle state's start values, which depend on the system function, product
// detection and the number of cameras.

#include <QtTest>

#include "core/wizardpara.h"
#include "cycle/cyclestate.h"

// Checks SetStartValues row by row through a data table, and TenthsOf on a fixed time. Qt Test
// runs startValues once for each row that startValues_data adds, so a new case needs only a new
// row.
class TestCycleState : public QObject {
    Q_OBJECT
private slots:
    void startValues_data();
    void startValues();
    void tenths();
};

void TestCycleState::startValues_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("dNum");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("curStage");
    QTest::addColumn<int>("customPos");
    QTest::addColumn<int>("shownCamera");
    QTest::newRow("standard, product off, one camera") << 0 << 0 << 2 << 1 << 1 << 0 << 0;
    QTest::newRow("standard, product on, three cameras") << 0 << 1 << 2 << 3 << 0 << 0 << 3;
    QTest::newRow("two-colour, product on") << 1 << 1 << 4 << 2 << 0 << 0 << 2;
    // Here curStage and customPos both start at the last position, dNum - 1 = 4, while the two
    // rows above with product detection start at stage 0.
    QTest::newRow("multi-Det, five positions") << 4 << 1 << 5 << 8 << 4 << 4 << 8;
}

void TestCycleState::startValues()
{
    QFETCH(int, function);
    QFETCH(int, product);
    QFETCH(int, dNum);
    QFETCH(int, cameras);
    QFETCH(int, curStage);
    QFETCH(int, customPos);
    QFETCH(int, shownCamera);
    WizardPara para;
    para.system_function = function;
    para.enable_product_detect = product;
    para.enable_ext_trigger = 1;
    CycleState state;
    // Dirty values go in first, so a field that SetStartValues skipped would fail the comparisons
    // below.
    state.runState = 3;  // anything left from before is replaced
    state.stageMask[2] = 5;
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0, 0, 450));
    SetStartValues(state, para, dNum, cameras, 1024, 768, 1280, 1024, now);
    QCOMPARE(state.runState, 1);
    QCOMPARE(state.displayState, 0);
    QCOMPARE(state.countdownState, 3);
    QCOMPARE(state.curStage, curStage);
    QCOMPARE(state.customPos, customPos);
    QCOMPARE(state.shownCamera, shownCamera);
    QCOMPARE(state.manualStage, dNum);
    QCOMPARE(state.latchedInput, -1);
    QCOMPARE(state.pendingInput, -1);
    QCOMPARE(state.forcedStage, -1);
    QCOMPARE(state.customOutput, -1);
    QCOMPARE(state.stageMask[2], 0);
    for (int c = 0; c < 8; ++c)
        QCOMPARE(state.cameraOkInCycle[c], 1);
    QCOMPARE(state.extTriggerAtStart, 1);
    QCOMPARE(state.cycleStart, now);
    QCOMPARE(state.lastStartTenths, TenthsOf(now));
    // View size over image size, per axis: 1024 / 1280 = 0.8 and 768 / 1024 = 0.75.
    QCOMPARE(state.viewScaleX, 0.8);
    QCOMPARE(state.viewScaleY, 0.75);
    QCOMPARE(state.zoom, 1.0);
    QCOMPARE(state.greyTable.size(), 256);
    QCOMPARE(state.greyTable[200], qRgb(200, 200, 200));
}

void TestCycleState::tenths()
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000987);
    // The odd 87 ms tell truncation from rounding: 1700000000987 / 100 is cut to 17000000009,
    // where rounding would give 17000000010.
    QCOMPARE(TenthsOf(t), qint64(17000000009));
    // 12300 ms are whole tenths, so the cut-off remainder is equal on both sides and the
    // difference is exactly 123.
    QCOMPARE(TenthsOf(t.addMSecs(12300)) - TenthsOf(t), qint64(123));
}

QTEST_GUILESS_MAIN(TestCycleState)
#include "test_cyclestate.moc"
