/*
 * Runs the region screen's decision rules as plain function calls, with no window or camera. Most
 * checks are table-driven: a data method fills rows of inputs with the expected answer, and Qt
 * Test calls the slot of the same name once per row. Rules that depend on settings get a fresh
 * WizardPara built from the row, and rules that depend on template files get a temporary folder
 * filled by WriteInOrder. No state passes from one row or test to the next, so they can run in any
 * order.
 */
#include <QtTest>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "camera/regionscreenrules.h"
#include "core/wizardpara.h"

using namespace RegionScreen;

namespace {

// Turns a list of controls into the mask form VisibleControls returns, using each Control value as
// a bit position.
unsigned Bits(std::initializer_list<Control> controls)
{
    // kSide is part of every expected mask, so the rows leave it out of their lists.
    unsigned bits = 1u << kSide;
    for (Control c : controls)
        bits |= 1u << c;
    return bits;
}

// A template folder whose files were written in the given order, one minute apart.
void WriteInOrder(const QTemporaryDir& dir, const QStringList& names)
{
    // Explicit times in the past make the age order certain; files written within the same instant
    // could otherwise tie. The third name gets start + 120 s.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (qsizetype k = 0; k < names.size(); ++k) {
        QFile f(dir.filePath(names[k]));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BM");
        // The buffered bytes must reach the disk before the time is set. Written at close instead,
        // they would move the modification time to now and lose the intended order.
        f.flush();
        QVERIFY(f.setFileTime(start.addSecs(60 * k), QFileDevice::FileModificationTime));
    }
}

}  // namespace

// The region screen's rules without the screen.
class TestRegionScreenRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the _data suffix, so both names have to change
    // together.
    void editStageOnOpen_data();
    void editStageOnOpen();
    void visibleControls_data();
    void visibleControls();
    void fullLibrary_data();
    void fullLibrary();
    void deleteAllKeepsTemplateZero();
    void browsing();
    void alarmClearing_data();
    void alarmClearing();
    void dontDetectFirstStep_data();
    void dontDetectFirstStep();
};

void TestRegionScreenRules::editStageOnOpen_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("cur");
    QTest::addColumn<bool>("firstEnabled");
    QTest::addColumn<bool>("follow");  // mould regions follow the product's
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("stage");

    QTest::newRow("standard") << 0 << 1 << true << false << 0 << false << 1;
    // With detection of the first stage off, stage 0 is not offered: 0 goes in and 1 comes out.
    QTest::newRow("standard, product off") << 0 << 0 << false << false << 0 << false << 1;
    QTest::newRow("standard, mould follows product") << 0 << 1 << true << true << 0 << false << 0;
    // Same settings as the row above, which goes from 1 to 0; the alarm alone holds stage 1.
    QTest::newRow("standard, alarm keeps the stage") << 0 << 1 << true << true << 0 << true << 1;
    QTest::newRow("two-colour left, side 1") << 1 << 1 << true << false << 1 << false << 2;
    QTest::newRow("two-colour right, side 0") << 1 << 3 << true << false << 0 << false << 1;
    // Side 2 keeps the stage the screen had, 3, whereas side 0 in the row above moves the same
    // start to 1.
    QTest::newRow("two-colour right, both sides") << 1 << 3 << true << false << 2 << false << 3;
    QTest::newRow("two-colour right, follow, side 1") << 1 << 2 << true << true << 1 << false << 2;
    QTest::newRow("two-colour, product off, even") << 2 << 0 << false << false << 0 << false << 1;
    QTest::newRow("multi, product off") << 4 << 0 << false << false << 0 << false << 1;
    QTest::newRow("multi") << 4 << 3 << true << false << 0 << false << 3;
}

void TestRegionScreenRules::editStageOnOpen()
{
    QFETCH(int, function);
    QFETCH(int, cur);
    QFETCH(bool, firstEnabled);
    QFETCH(bool, follow);
    QFETCH(int, side);
    QFETCH(bool, alarm);
    QFETCH(int, stage);

    WizardPara para;
    para.system_function = function;
    para.detect_enable[0] = firstEnabled;
    para.enabe_two_test = follow;
    para.mold_side = side;
    // The third argument is 6 for function 4 and 4 for the others; the stages in the rows stay
    // below it.
    QCOMPARE(EditStageOnOpen(cur, para, function == 4 ? 6 : 4, alarm), stage);
}

void TestRegionScreenRules::visibleControls_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<int>("cameras");
    // The column type has to match the unsigned in QFETCH exactly, or the fetch fails at run time.
    QTest::addColumn<unsigned>("shown");

    // kCamera is expected just in the rows with more than one camera, so it is missing here.
    QTest::newRow("template, drawing page, one camera")
        << 0 << 1 << false << 1
        << Bits({kSource, kStage, kReturn, kPage, kRect, kCircle, kPolygon, kHand, kCopy, kDelete, kDeleteAll});
    QTest::newRow("template page, alarm, two cameras")
        << 0 << 0 << true << 2 << Bits({kSource, kCamera, kStage, kReturn, kPage, kPrev, kNext, kDelTemp, kAuto});
    QTest::newRow("live image") << 1 << 0 << false << 2 << Bits({kSource, kCamera, kReturn});
    // With an alarm on the live image kReturn disappears and the alarm's own buttons take over; on
    // the template page above, kReturn stays during an alarm.
    QTest::newRow("live image, alarm")
        << 1 << 0 << true << 1 << Bits({kSource, kAddTemp, kNoCheck, kHelp, kAuto, kReCheck});
    QTest::newRow("recent NG") << 2 << 0 << false << 3
                               << Bits({kSource, kCamera, kStage, kReturn, kPrev, kNext, kAddTemp});
    QTest::newRow("NG record") << 4 << 1 << false << 1 << Bits({kSource, kStage, kReturn, kPrev, kNext});
}

void TestRegionScreenRules::visibleControls()
{
    QFETCH(int, source);
    QFETCH(int, page);
    QFETCH(bool, alarm);
    QFETCH(int, cameras);
    QFETCH(unsigned, shown);
    // The whole mask is compared, so a control shown by mistake fails as surely as a missing one.
    QCOMPARE(VisibleControls(source, page, alarm, cameras), shown);
}

void TestRegionScreenRules::fullLibrary_data()
{
    QTest::addColumn<QStringList>("writtenInOrder");
    QTest::addColumn<int>("tempNum");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("removed");

    // template2 is written first and is therefore the oldest, which gives slot 2; no file is
    // reported as removed.
    QTest::newRow("oldest replaced") << QStringList{"template2.bmp", "template0.bmp", "template1.bmp"} << 3 << 2
                                     << QString();
    // Template 0 is never given up, even as the oldest, so the next in age, template2, is chosen.
    QTest::newRow("template 0 oldest: the second oldest")
        << QStringList{"template0.bmp", "template2.bmp", "template1.bmp"} << 3 << 2 << QString();
    // Past template 0 the oldest is template12, which lies outside a library of 10. Its file is
    // deleted and the last slot, 10 - 1 = 9, is used.
    QTest::newRow("left from a larger library")
        << QStringList{"template0.bmp", "template12.bmp", "template3.bmp"} << 10 << 9 << "template12.bmp";
    // With nothing replaceable the answer is -1, which callers must not use as a slot.
    QTest::newRow("only template 0") << QStringList{"template0.bmp"} << 1 << -1 << QString();
}

void TestRegionScreenRules::fullLibrary()
{
    QFETCH(QStringList, writtenInOrder);
    QFETCH(int, tempNum);
    QFETCH(int, slot);
    QFETCH(QString, removed);

    QTemporaryDir dir;
    WriteInOrder(dir, writtenInOrder);
    QString gone;
    QCOMPARE(SlotForFullLibrary(dir.path(), tempNum, &gone), slot);
    QCOMPARE(gone, removed);
    // Checks the disk as well as the reported name.
    if (!removed.isEmpty())
        QVERIFY(!QFile::exists(dir.filePath(removed)));
}

void TestRegionScreenRules::deleteAllKeepsTemplateZero()
{
    QTemporaryDir dir;
    WriteInOrder(dir, {"template3.bmp", "template0.bmp", "template10.bmp", "ignorepoint.bmp"});
    // The names come back in text order, where "template10" sorts before "template3", and not in
    // the order of writing or by number.
    QCOMPARE(DeleteAllTemplateFiles(dir.path()), (QStringList{"template10.bmp", "template3.bmp"}));
    QVERIFY(QFile::exists(dir.filePath("template0.bmp")));
    QVERIFY(QFile::exists(dir.filePath("ignorepoint.bmp")));
}

void TestRegionScreenRules::browsing()
{
    const int valid[5] = {1, 0, 1, 0, 0};
    // Invalid entries are skipped and both ends wrap: from 0 forward past 1 to 2, from 2 past 3
    // and 4 to 0, and from 0 backward past 4 and 3 to 2.
    QCOMPARE(StepTemplate(valid, 5, 0, 1), 2);
    QCOMPARE(StepTemplate(valid, 5, 2, 1), 0);
    QCOMPARE(StepTemplate(valid, 5, 0, -1), 2);
    const int onlyFirst[3] = {1, 0, 0};
    // With a single valid template the search comes back to its start.
    QCOMPARE(StepTemplate(onlyFirst, 3, 0, 1), 0);
    // Recent NG frames: three kept at most.
    QCOMPARE(StepRecentNg(2, 7, 1), 0);
    QCOMPARE(StepRecentNg(0, 7, -1), 2);
    // Below three frames the count itself is the wrap point: 1 + 1 = 2 returns to 0.
    QCOMPARE(StepRecentNg(1, 2, 1), 0);
    QCOMPARE(StepRecentNg(0, 2, -1), 1);
    // An empty list keeps index 0 in both functions.
    QCOMPARE(StepRecentNg(0, 0, 1), 0);
    QCOMPARE(StepRecord(0, 0, -1), 0);
    // Records have no cap of three: going back from 0 of 4 gives 3.
    QCOMPARE(StepRecord(0, 4, -1), 3);
    QCOMPARE(StepRecord(3, 4, 1), 0);
}

void TestRegionScreenRules::alarmClearing_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("stage");
    // Names the one switch the row turns on; the text must equal a name compared in alarmClearing,
    // or all switches stay off.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("output");

    QTest::newRow("standard mould stage: clamping") << 0 << 1 << "" << 1 << 0;
    QTest::newRow("mould stage, cut-mould alarm") << 0 << 1 << "cut_mold" << 1 << -1;
    QTest::newRow("product stage: ejector") << 0 << 0 << "" << 0 << 1;
    QTest::newRow("product stage, OK and NG apart") << 0 << 0 << "separate" << 0 << -1;
    // Two-colour stages fold onto two slots, 3 to 1 and 2 to 0, while the multi rows use the stage
    // itself as the slot.
    QTest::newRow("two-colour right mould") << 2 << 3 << "" << 1 << 0;
    QTest::newRow("two-colour right product") << 1 << 2 << "stop_not_alarm" << 0 << -1;
    // Stage 5 is the last of the 6 passed to ReCheckPlanFor and gets output 0; stage 2 below gets
    // -1, no output.
    QTest::newRow("multi, last position") << 4 << 5 << "" << 5 << 0;
    QTest::newRow("multi, middle position") << 4 << 2 << "" << 2 << -1;
}

void TestRegionScreenRules::alarmClearing()
{
    QFETCH(int, function);
    QFETCH(int, stage);
    QFETCH(QString, settings);
    QFETCH(int, slot);
    QFETCH(int, output);

    WizardPara para;
    para.system_function = function;
    para.enable_cut_mold_alarm = settings == QLatin1String("cut_mold");
    // Switches that no row uses are still cleared, so the expected output does not hang on
    // WizardPara's defaults.
    para.enable_mold_not_alarm = 0;
    para.enable_cutoff_ontime = 0;
    para.enable_stop_not_alarm = settings == QLatin1String("stop_not_alarm");
    para.enable_cut_thimble_alarm = 0;
    para.enable_separate_ok_ng = settings == QLatin1String("separate");
    const ReCheckPlan plan = ReCheckPlanFor(para, stage, 6);
    QCOMPARE(plan.slot, slot);
    QCOMPARE(plan.output, output);
}

void TestRegionScreenRules::dontDetectFirstStep_data()
{
    QTest::addColumn<bool>("disarmBeforeOpen");
    QTest::addColumn<bool>("door");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("shownOk");
    QTest::addColumn<bool>("anyNg");
    QTest::addColumn<int>("step");

    QTest::newRow("door not opened") << true << false << false << false << true << int(NoCheckStep::DoorFirst);
    // This row would also fit the switch to the alarm camera, since the shown one is OK and
    // another is NG; asking for all cameras comes first.
    QTest::newRow("door opened, all cameras") << true << true << true << true << true << int(NoCheckStep::AskAll);
    QTest::newRow("OK camera while another is NG")
        << false << false << false << true << true << int(NoCheckStep::SwitchToAlarmCamera);
    // Without an NG camera there is nothing to switch to, so the question is about the shown
    // camera.
    QTest::newRow("OK camera, nothing NG") << false << false << false << true << false << int(NoCheckStep::AskOne);
    QTest::newRow("the NG camera") << false << false << false << false << true << int(NoCheckStep::AskOne);
}

void TestRegionScreenRules::dontDetectFirstStep()
{
    QFETCH(bool, disarmBeforeOpen);
    QFETCH(bool, door);
    QFETCH(bool, all);
    QFETCH(bool, shownOk);
    QFETCH(bool, anyNg);
    QFETCH(int, step);

    WizardPara para;
    para.enable_disarm_before_open = disarmBeforeOpen;
    QCOMPARE(int(NoCheckFirstStep(para, door, all, shownOk, anyNg)), step);
}

QTEST_GUILESS_MAIN(TestRegionScreenRules)
#include "test_regionscreenrules.moc"
