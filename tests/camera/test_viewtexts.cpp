/*
 * Checks the texts of the camera view against fixed expectations. Each test slot runs once per row
 * of its _data slot and fetches its columns by name. The set-up fills the text tables and switches
 * the global language to 1 before any row is built, because the one-argument LanStr and the
 * captions spelled out in English depend on it; the clean-up puts the old language back.
 */
#include <QtTest>

#include "camera/cameraglobals.h"
#include "camera/viewtexts.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "vision/cammersingleton.h"
#include "vision/regionfunctions.h"

class TestViewTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FillLanStr();
        // Must be read before gLan is overwritten, as cleanupTestCase restores from it.
        savedLan = gLan;
        gLan = 1;
    }
    void cleanupTestCase() { gLan = savedLan; }
    void stageNames_data();
    void stageNames();
    void regionLabels_data();
    void regionLabels();
    void countdown_data();
    void countdown();
    void alarmClearCaptions_data();
    void alarmClearCaptions();
    void recordCaptions_data();
    void recordCaptions();

private:
    int savedLan = 0;
};

void TestViewTexts::stageNames_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("entry");  // -1: no caption
    QTest::newRow("standard product") << 0 << 0 << 263;
    QTest::newRow("auto parts mould") << 3 << 1 << 264;
    // Function 0 has stages 0 and 1, so 2 is the first one without a name; function 4 in the same
    // way takes 7 but not 8.
    QTest::newRow("standard has two stages") << 0 << 2 << -1;
    QTest::newRow("two-colour right mould") << 1 << 3 << 375;
    QTest::newRow("turntable left product") << 2 << 0 << 372;
    QTest::newRow("multi-detection 8th") << 4 << 7 << 484;
    QTest::newRow("unknown function") << 5 << 0 << -1;
    QTest::newRow("stage out of range") << 4 << 8 << -1;
}

void TestViewTexts::stageNames()
{
    QFETCH(int, function);
    QFETCH(int, stage);
    QFETCH(int, entry);
    QCOMPARE(StageName(function, stage), entry < 0 ? QString() : LanStr(entry));
    // An unfilled entry would make both sides of the comparison empty and equal, so a named stage
    // must also give a visible text.
    if (entry >= 0)
        QVERIFY(!StageName(function, stage).isEmpty());
}

void TestViewTexts::regionLabels_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("regions");
    QTest::addColumn<QString>("label");
    // Region 3 (index 2), value 42; the settings' minimum area is 77.
    QTest::newRow("spot") << int(kFuncSpot) << 80 << 500 << 1 << 3 << "3: 80--500 / 42 ";
    // The two count limits share one int: the low 16 bits hold the lower, the high 16 bits the
    // upper. 6553601 is 100 * 65536 + 1, shown as 1--100.
    QTest::newRow("white count halves") << int(kFuncWhiteNum) << 0 << 6553601 << 1 << 3 << "3: 1--100 / 42 ";
    QTest::newRow("black count halves") << int(kFuncBlackNum) << 0 << (5 << 16 | 2) << 1 << 10 << "3: 2--5 / 42 ";
    QTest::newRow("similarity") << int(kFuncSimilarity) << 90 << 7 << 1 << 3 << "3: 90 / 42 ";
    // With detail 0 a defect region shows the common minimum area, 77, instead of its own 2400. A
    // black area ignores that switch and shows its own 900.
    QTest::newRow("defect, common limit") << int(kFuncDefect) << 30 << 2400 << 0 << 3 << "3: 77 / 42 ";
    QTest::newRow("defect, own limit") << int(kFuncDefect) << 30 << 2400 << 1 << 3 << "3: 2400 / 42 ";
    QTest::newRow("black area") << int(kFuncBlackArea) << 30 << 900 << 0 << 3 << "3: 900 / 42 ";
    // Ten regions still get the long label, as the black count row shows; the eleventh drops the
    // limits.
    QTest::newRow("more than 10 regions: short") << int(kFuncSpot) << 80 << 500 << 1 << 11 << "3: 42";
}

void TestViewTexts::regionLabels()
{
    QFETCH(int, function);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, detail);
    QFETCH(int, regions);
    QFETCH(QString, label);
    CammerSingleton record(0);
    // Only the cell [1][2] is set, and the same indices go to RegionLimitText below.
    record.algorithm[1][2] = function;
    record.sensibility[1][2] = p1;
    record.max_area[1][2] = p2;
    WizardPara para;
    para.enable_display_detail = detail;
    para.minimum_area = 77;
    QCOMPARE(RegionLabel(2, RegionLimitText(record, 1, 2, para), QStringLiteral("42"), regions), label);
}

void TestViewTexts::countdown_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("just above") << 0.021 << "0.021";
    // The threshold itself gives no text; a delay must exceed 0.02. Longer ones are cut to three
    // significant digits, so 1234 turns into exponent form.
    QTest::newRow("at the threshold") << 0.02 << "";
    QTest::newRow("none") << 0.0 << "";
    QTest::newRow("three digits") << 12.345 << "12.3";
    QTest::newRow("long delay") << 1234.0 << "1.23e+03";
}

void TestViewTexts::countdown()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(CountdownText(seconds), text);
}

void TestViewTexts::alarmClearCaptions_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("caption");
    FillLanStr();
    QTest::newRow("don't detect") << 4 << 9 << LanStr(120, 1) + LanStr(47, 1);
    QTest::newRow("added as template") << 5 << 9 << LanStr(120, 1) + LanStr(48, 1);
    QTest::newRow("re-detected") << 7 << 8 << LanStr(120, 1) + LanStr(61, 1);
    // State 7 steps to 8 and state 8 to 10, so a re-detection passes through two captions in two
    // calls.
    QTest::newRow("OK image of a re-detect") << 8 << 10 << LanStr(143, 1);
    for (int other : {0, 1, 2, 3, 6, 9, 10, -1})
        QTest::newRow(qPrintable(QStringLiteral("state %1 unchanged").arg(other))) << other << other << QString();
}

void TestViewTexts::alarmClearCaptions()
{
    QFETCH(int, state);
    QFETCH(int, next);
    QFETCH(QString, caption);
    // FailCaptionStep writes the next state through the pointer, so the state is compared only
    // after the call.
    int s = state;
    QCOMPARE(FailCaptionStep(&s), caption);
    QCOMPARE(s, next);
}

void TestViewTexts::recordCaptions_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    // The index counts from 0 and is shown from 1, so 4 of 12 reads 5 / 12. The file name loses
    // its extension, and blanks count in the comparison.
    QTest::newRow("OK record") << 3 << 12 << 4 << "20240105_101112_3.jpg"
                               << "camera 2 detection Mold OK Records  5 / 12    20240105_101112_3";
    QTest::newRow("NG record") << 4 << 1 << 0 << "a.jpg" << "camera 2 detection Mold NG Records   1 / 1    a";
    // With no records the index still shows as 1, beside a count of 0.
    QTest::newRow("empty browser") << 4 << 0 << 0 << "" << "camera 2 detection Mold NG Records   1 / 0    ";
}

void TestViewTexts::recordCaptions()
{
    QFETCH(int, source);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, file);
    QFETCH(QString, caption);
    // Camera index 1 reads as camera 2, and StageName(0, 1) supplies the word Mold.
    QCOMPARE(RecordCaption(source, 1, StageName(0, 1), count, index, file), caption);
}

QTEST_GUILESS_MAIN(TestViewTexts)
#include "test_viewtexts.moc"
