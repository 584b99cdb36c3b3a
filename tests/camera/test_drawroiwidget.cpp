/*
 * Drives the region screen through the slots behind its buttons and compares what each command
 * leaves behind: the boxes shown, the host's records, outputs and fail states, the templates in
 * memory and the template files on disk. Each test builds its own RegionScreenRig; template files
 * and parameters go in before Build(), and the host's display state and stage or camera are set
 * before Reset(), after which the global gSource tells the image source in use: 0 templates, 1
 * live image, 2 NG frames, -1 none. A DialogScript answers the boxes in order and keeps their
 * texts for comparison. Since gSource and RegionEdit() are shared state, each test calls Reset()
 * before it relies on them.
 */
#include <QtTest>

#include <QDir>
#include <QFile>

#include "camera/cameraglobals.h"
#include "core/cycleglobals.h"
#include "camera/regionscreenrules.h"
#include "core/catalogue.h"
#include "support/kitrig.h"
#include "support/regionscreenrig.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"

namespace {

// Answers for a DialogScript. 1 and 0 are the values of QDialog::Accepted and QDialog::Rejected.
int Yes(QDialog*)
{
    return 1;
}

int No(QDialog*)
{
    return 0;
}

// A recent NG frame of the given grey level in ring place 0 of the stage.
void KeepNgFrame(CammerWidget& v, int stage, int level)
{
    // The ring gets three places, but only place 0 is filled and the count says so. ng_index is
    // left as it is, so the place shown is not chosen here.
    v.ng_image[stage].assign(3, std::vector<unsigned char>(static_cast<size_t>(gColorLen), 0));
    std::fill(v.ng_image[stage][0].begin(), v.ng_image[stage][0].end(), static_cast<unsigned char>(level));
    v.ng_count[stage] = 1;
}

}  // namespace

// The region screen over its rules: the template library's commands on real folders, the
// alarm-clearing commands against the cycle they drive, opening and leaving.
class TestDrawRoiWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the first data function. That matters because
        // alarmClearing_data() already looks up its expected texts with LanStr().
        FillLanStr();
        gLan = 1;
    }
    void addToFullLibrary_data();
    void addToFullLibrary();
    void addWithoutRecentNgLearnsNothing_data();
    void addWithoutRecentNgLearnsNothing();
    void deleteOneAndAll();
    void alarmClearing_data();
    void alarmClearing();
    void addLiveTemplateClearsTheCamera();
    void templateSourceInTheAlarmTakesALogin();
    void openingAndLeaving();
};

void TestDrawRoiWidget::addToFullLibrary_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("files");  // template numbers, oldest first
    QTest::addColumn<int>("expected");      // slot that takes the new template
    QTest::addColumn<QString>("gone");      // file removed to make room

    // With three files the ages handed to WriteTemplate() are 1000, 990 and 980. Template 0 is the
    // oldest here but may not be replaced, so the choice falls on template 2.
    QTest::newRow("template 0 oldest: the second oldest") << 3 << QList<int>{0, 2, 1} << 2 << QString();
    QTest::newRow("oldest replaced") << 3 << QList<int>{1, 0, 2} << 1 << QString();
    // Eleven files for a library of ten. Template 12 is the oldest after template 0, so its file
    // goes, and the new template is expected in place 9, not in place 3, which is the next oldest.
    QTest::newRow("template12 left from a larger library")
        << 10 << QList<int>{0, 12, 3, 1, 2, 4, 5, 6, 7, 8, 9} << 9 << QStringLiteral("template12.bmp");
}

// Adds an NG frame to a library with no free place. Something has to give way, the count must stay
// at the limit, and template 0 must survive even when it is the oldest.
void TestDrawRoiWidget::addToFullLibrary()
{
    QFETCH(int, size);
    QFETCH(QList<int>, files);
    QFETCH(int, expected);
    QFETCH(QString, gone);

    RegionScreenRig rig(size, 1);
    // Each grey level is 10 plus the template number, so a level read back later tells which
    // template it is. The last argument shrinks with k, which makes earlier entries older: k = 0
    // gives 1000, k = 2 gives 980.
    for (int k = 0; k < files.size(); ++k)
        rig.WriteTemplate(0, 0, files[k], 10 + files[k], 1000 - 10 * k);
    rig.Build();
    // Files beyond the limit are not counted: the third row wrote eleven and still gets 10.
    QCOMPARE(rig.views[0]->slot_data->temp_count[0], size);

    // Editing, recent NG frames of stage 0 shown.
    rig.host.displayState = 3;
    rig.host.curStage = 0;
    rig.screen->Reset(false);
    KeepNgFrame(*rig.views[0], 0, 200);
    rig.screen->setSource(2);
    QCOMPARE(gSource, 2);
    QVERIFY(rig.screen->btn_add_temp->isVisibleTo(rig.screen.get()));

    DialogScript answers({Yes});
    rig.screen->SlotAddTemp();
    QCOMPARE(answers.texts, QStringList{LanStr(108)});
    // Records count cameras from 1, so camera index 0 appears as 1.
    QCOMPARE(rig.host.records, QStringList{LanStr(109).arg(1)});
    // Level 200 belongs to the NG frame alone; the files written above reach 22 at most. Memory
    // and disk are read separately, because a template stored in only one of them would differ
    // after the next loading.
    QCOMPARE(rig.TemplateLevel(0, 0, expected), 200);
    QCOMPARE(rig.FileLevel(0, 0, expected), 200);
    QCOMPARE(rig.TemplateLevel(0, 0, 0), 10);
    QCOMPARE(rig.FileLevel(0, 0, 0), 10);
    if (!gone.isEmpty())
        QVERIFY(!QFile::exists(QFileInfo(CameraSlotData::TemplatePath(0, 0, 0)).path() + "/" + gone));
    QCOMPARE(rig.views[0]->slot_data->temp_count[0], size);
}

void TestDrawRoiWidget::addWithoutRecentNgLearnsNothing_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("ngCount");  // NG frames kept for the stage since start-up
    QTest::addColumn<int>("ngIndex");  // ring place shown
    QTest::newRow("editing, no NG yet") << 3 << 0 << 0;
    QTest::newRow("alarm, no NG yet") << 2 << 0 << 0;
    // A count of 1 means only place 0 holds a frame. Place 2 has a buffer of the right size, so a
    // check on the size alone would accept its black image.
    QTest::newRow("editing, place beyond the one NG kept") << 3 << 1 << 2;
}

// An add with no NG frame behind the shown place must show one notice and change nothing else: not
// the library, the files, the records or the alarm.
void TestDrawRoiWidget::addWithoutRecentNgLearnsNothing()
{
    QFETCH(int, display);
    QFETCH(int, ngCount);
    QFETCH(int, ngIndex);
    RegionScreenRig rig(4, 1);
    rig.WriteTemplate(0, 0, 0, 10, 100);
    rig.Build();
    rig.host.displayState = display;
    rig.host.curStage = 0;
    rig.host.shownCamera = 0;
    // The camera is set up as NG, so that a clearing by mistake would show: a successful add
    // during an alarm moves the fail state from 3 to 5, as addLiveTemplateClearsTheCamera()
    // expects.
    rig.views[0]->slot_data->camera_ok = false;
    rig.host.failState[0][0] = 3;
    rig.screen->Reset(false);
    rig.screen->setSource(2);
    QCOMPARE(gSource, 2);
    // Ring buffers of black frames, as a stage's ring holds before its first NG.
    rig.views[0]->ng_image[0].assign(3, std::vector<unsigned char>(static_cast<size_t>(gColorLen), 0));
    rig.views[0]->ng_count[0] = ngCount;
    rig.views[0]->ng_index = ngIndex;

    {
        // One box is expected but two answers are ready. If the add went on to ask its usual
        // question, that would be answered too and its text would appear in the list.
        DialogScript answers({Yes, Yes});
        rig.screen->SlotAddTemp();
        QCOMPARE(answers.texts, QStringList{LanStr(1014)});
    }
    const CameraSlotData& d = *rig.views[0]->slot_data;
    QCOMPARE(d.temp_count[0], 1);
    QCOMPARE(d.temp_valid[0], (std::vector<int>{1, 0, 0, 0}));
    QCOMPARE(QDir(QFileInfo(CameraSlotData::TemplatePath(0, 0, 0)).path()).entryList({"template*"}, QDir::Files),
             QStringList{"template0.bmp"});
    QCOMPARE(rig.host.records, QStringList{});
    QCOMPARE(rig.host.judged, QStringList{});
    QCOMPARE(rig.host.failState[0][0], 3);
}

// Follows one library of three templates through browsing, a refused delete, a confirmed delete
// and the removal of all but template 0. The steps build on each other, so their order matters.
void TestDrawRoiWidget::deleteOneAndAll()
{
    RegionScreenRig rig(4, 2);
    // Levels are 10, 20 and 30 for templates 0, 1 and 2, the same for both cameras.
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 3; ++t)
            rig.WriteTemplate(c, 0, t, 10 * (t + 1), 100 - t);
    rig.Build();
    rig.host.displayState = 3;
    rig.host.curStage = 0;
    rig.screen->Reset(false);
    QCOMPARE(gSource, 0);

    // Template 0 is only replaced by resampling.
    {
        // Even a Yes must not remove template 0; the box text is 68 here, against 69 for a
        // template that may be deleted.
        DialogScript answers({Yes});
        rig.screen->SlotTempDeleteCur();
        QCOMPARE(answers.texts, QStringList{LanStr(68)});
        QVERIFY(QFile::exists(CameraSlotData::TemplatePath(0, 0, 0)));
    }
    // Browsing: 0 -> 1 -> 2 -> 0; back from 0 to 2.
    rig.screen->SlotTempNext();
    QCOMPARE(rig.views[0]->slot_data->temp_index, 1);
    rig.screen->SlotTempNext();
    QCOMPARE(rig.views[0]->slot_data->temp_index, 2);
    // Level 30 is template 2, so the picture has followed the index.
    QCOMPARE(rig.views[0]->show_frame[0], 30);
    {
        DialogScript answers({No});
        rig.screen->SlotTempDeleteCur();
        QVERIFY(QFile::exists(CameraSlotData::TemplatePath(0, 0, 2)));
    }
    {
        DialogScript answers({Yes});
        rig.screen->SlotTempDeleteCur();
        QCOMPARE(answers.texts, QStringList{LanStr(69)});
    }
    QVERIFY(!QFile::exists(CameraSlotData::TemplatePath(0, 0, 2)));
    QCOMPARE(rig.views[0]->slot_data->temp_count[0], 2);
    // Numbers in the record start at 1, so template index 2 is written as 3.
    QCOMPARE(rig.host.records, QStringList{LanStr(70).arg(1).arg(3)});
    // Templates 0 and 1 remain and nothing follows place 2, so the step forward wraps to 0.
    QCOMPARE(rig.views[0]->slot_data->temp_index, 0);  // the next template there

    // All: every camera and stage keeps template 0 only, in memory and on disk.
    rig.host.records.clear();
    rig.screen->SlotTempDeleteAll();
    QCOMPARE(rig.host.records, QStringList{LanStr(71)});
    // Camera index 1 took no part in the browsing or the single delete, yet it must lose templates
    // 1 and 2 as well.
    for (int c = 0; c < 2; ++c) {
        const CameraSlotData& d = *rig.views[c]->slot_data;
        QCOMPARE(d.temp_count[0], 1);
        QCOMPARE(d.temp_valid[0], (std::vector<int>{1, 0, 0, 0}));
        QCOMPARE(QDir(QFileInfo(CameraSlotData::TemplatePath(c, 0, 0)).path())
                     .entryList({"template*"}, QDir::Files),
                 QStringList{"template0.bmp"});
    }
    // With one template left, stepping forward comes back to the same one.
    rig.screen->SlotTempNext();
    QCOMPARE(rig.views[0]->slot_data->temp_index, 0);
}

void TestDrawRoiWidget::alarmClearing_data()
{
    QTest::addColumn<QString>("command");       // recheck, nocheck
    QTest::addColumn<int>("systemFunction");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("shown");             // 2: all cameras
    QTest::addColumn<QList<bool>>("cameraOk");  // before the command
    QTest::addColumn<QList<bool>>("noCheck");   // marks of the stage before the command
    QTest::addColumn<QStringList>("boxes");     // texts of the boxes shown (all answered yes)
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<QStringList>("judged");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QList<int>>("failStates");  // per camera, held NG (3) before

    const QList<bool> bothNg{false, false}, secondNg{true, false};
    const QList<bool> none{false, false};
    // Entries in the judged column read camera/stage, so stage 1 with two cameras gives 0/1 and
    // 1/1. Each camera judged goes from fail state 3 to 7.
    QTest::newRow("re-detect all, mould stage: clamping allowed")
        << "recheck" << 0 << 1 << "" << 2 << bothNg << none << QStringList() << QStringList{"0 on"}
        << QStringList{"0/1", "1/1"} << QStringList() << QList<int>{7, 7};
    QTest::newRow("re-detect all, product stage: ejector")
        << "recheck" << 0 << 0 << "" << 2 << bothNg << none << QStringList() << QStringList{"1 on"}
        << QStringList{"0/0", "1/0"} << QStringList() << QList<int>{7, 7};
    // Differs from the first row only in the cut-mould setting: the output is dropped, while both
    // cameras are still judged.
    QTest::newRow("re-detect, cut-mould alarm: no output")
        << "recheck" << 0 << 1 << "cut_mold" << 2 << bothNg << none << QStringList() << QStringList()
        << QStringList{"0/1", "1/1"} << QStringList() << QList<int>{7, 7};
    // The mark on camera index 1 keeps it out of the judging, so its state stays 3 while camera
    // index 0 goes to 7.
    QTest::newRow("re-detect skips a camera not detected")
        << "recheck" << 0 << 1 << "" << 2 << bothNg << QList<bool>{false, true} << QStringList()
        << QStringList{"0 on"} << QStringList{"0/1"} << QStringList() << QList<int>{7, 3};
    // The output is still given, though no camera is judged and both states stay 3.
    QTest::newRow("re-detect skips a disabled stage")
        << "recheck" << 0 << 1 << "stage_off" << 2 << bothNg << none << QStringList() << QStringList{"0 on"}
        << QStringList() << QStringList() << QList<int>{3, 3};
    // The shown camera is the OK one, so the command only shows a box and the alarm goes on.
    QTest::newRow("don't detect an OK camera while another is NG")
        << "nocheck" << 0 << 1 << "" << 0 << secondNg << none << QStringList{LanStr(107)} << QStringList()
        << QStringList() << QStringList() << QList<int>{3, 3};
    // Camera index 1 appears as 2 in the box and in the record, and its state becomes 4. It was
    // the last NG camera, so the alarm ends.
    QTest::newRow("don't detect the NG camera")
        << "nocheck" << 0 << 1 << "" << 1 << secondNg << none << QStringList{LanStr(105).arg(2)}
        << QStringList{"0 on"} << QStringList() << QStringList{LanStr(106).arg(2)} << QList<int>{3, 4};
    QTest::newRow("don't detect, all cameras")
        << "nocheck" << 0 << 1 << "" << 2 << bothNg << none << QStringList{LanStr(102)} << QStringList()
        << QStringList() << QStringList{LanStr(103)} << QList<int>{4, 4};
    QTest::newRow("don't detect before the door was opened")
        << "nocheck" << 0 << 1 << "door" << 1 << secondNg << none << QStringList{LanStr(195)} << QStringList()
        << QStringList() << QStringList() << QList<int>{3, 3};
}

// Runs one command per row in a held alarm with two cameras and compares all its effects with the
// row, including that a refused command has none.
void TestDrawRoiWidget::alarmClearing()
{
    QFETCH(QString, command);
    QFETCH(int, systemFunction);
    QFETCH(int, stage);
    QFETCH(QString, settings);
    QFETCH(int, shown);
    QFETCH(QList<bool>, cameraOk);
    QFETCH(QList<bool>, noCheck);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, outputs);
    QFETCH(QStringList, judged);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, failStates);

    RegionScreenRig rig(4, 2);
    rig.para.system_function = systemFunction;
    rig.para.custom_detect_num = 4;
    rig.para.enable_cut_mold_alarm = settings == "cut_mold";
    rig.para.detect_enable[stage] = settings == "stage_off" ? 0 : 1;
    rig.para.enable_disarm_before_open = settings == "door";
    rig.host.doorOpened = settings != "door";
    rig.Build();
    rig.host.displayState = 2;
    rig.host.curStage = stage;
    // Camera indexes are 0 and 1 here, so 2, the number of cameras, stands for all of them.
    rig.host.shownCamera = shown;
    for (int c = 0; c < 2; ++c) {
        rig.views[c]->slot_data->camera_ok = cameraOk[c];
        rig.views[c]->no_check[stage] = noCheck[c];
        rig.host.failState[c][stage] = 3;
    }
    rig.screen->Reset(false);
    QCOMPARE(gSource, 1);
    // Drops whatever opening the screen has put out, so that only the command's own outputs are
    // compared.
    rig.host.outputs.clear();

    // More answers than a row expects boxes, so a surplus box is recorded and fails the comparison
    // below.
    DialogScript answers({Yes, Yes, Yes});
    if (command == "recheck")
        rig.screen->SlotReCheck();
    else
        rig.screen->SlotNoCheckCur();

    QCOMPARE(answers.texts, boxes);
    QCOMPARE(rig.host.outputs, outputs);
    QCOMPARE(rig.host.judged, judged);
    QCOMPARE(rig.host.records, records);
    for (int c = 0; c < 2; ++c)
        QCOMPARE(rig.host.failState[c][stage], failStates[c]);
    // Worked out from the expected columns, not from the results. The cut-mould row has no output
    // but two judged entries, so it counts as acted; the door row has none of the three, so checks
    // must stay 0.
    const bool acted = !outputs.isEmpty() || !judged.isEmpty() || !records.isEmpty();
    QCOMPARE(rig.host.checks > 0, acted);
    if (acted) {
        // Everything judged OK again: the alarm is over and the screen shows nothing.
        QCOMPARE(rig.host.displayState, 0);
        QCOMPARE(gSource, -1);
    }
}

// Learns the alarm image of one camera while another is still NG, then ends the alarm on the
// second. This covers the handover between cameras, which the rows of alarmClearing() leave out.
void TestDrawRoiWidget::addLiveTemplateClearsTheCamera()
{
    RegionScreenRig rig(4, 2);
    rig.WriteTemplate(0, 1, 0, 10, 100);
    rig.WriteTemplate(1, 1, 0, 10, 100);
    rig.Build();
    rig.host.displayState = 2;
    rig.host.curStage = 1;
    rig.host.shownCamera = 0;
    for (int c = 0; c < 2; ++c) {
        rig.views[c]->slot_data->camera_ok = false;
        rig.host.failState[c][1] = 3;
    }
    // Level 77 marks the alarm image; the template files written above have level 10.
    std::fill(rig.views[0]->slot_data->detect_frame.begin(), rig.views[0]->slot_data->detect_frame.end(), 77);
    rig.screen->Reset(false);

    // Camera 1's alarm image becomes its template; the camera is left out of the
    // re-detection that follows, so it is cleared, and the view moves on to camera 2,
    // still NG.
    {
        DialogScript answers({Yes});
        rig.screen->SlotAddTemp();
        QCOMPARE(answers.texts, QStringList{LanStr(108)});
    }
    // The library has four places and one is used, so the new template takes place 1 and replaces
    // nothing.
    QCOMPARE(rig.TemplateLevel(0, 1, 1), 77);
    QCOMPARE(rig.FileLevel(0, 1, 1), 77);
    QCOMPARE(rig.host.records, QStringList{LanStr(109).arg(1)});
    QVERIFY(rig.views[0]->no_check[1]);
    // State 5 marks clearing by learning. "Don't Detect" leaves 4 further down, and a new
    // judgement leaves 7 in alarmClearing().
    QCOMPARE(rig.host.failState[0][1], 5);
    QCOMPARE(rig.host.judged, QStringList{});
    QCOMPARE(rig.host.displayState, 2);
    QCOMPARE(rig.host.shownCamera, 1);
    QCOMPARE(rig.screen->combo_camera->currentIndex(), 1);

    // "Don't Detect" on camera 2 ends the alarm.
    {
        DialogScript answers({Yes});
        rig.screen->SlotNoCheckCur();
        QCOMPARE(answers.texts, QStringList{LanStr(105).arg(2)});
    }
    // With camera index 0 already cleared, no NG camera is left, so the display state drops to 0
    // and the source to -1.
    QCOMPARE(rig.host.failState[1][1], 4);
    QCOMPARE(rig.host.displayState, 0);
    QCOMPARE(gSource, -1);
}

// During an alarm, going from the live image to the templates depends on the host's password
// value: 0 refuses the change, 1 lets it through.
void TestDrawRoiWidget::templateSourceInTheAlarmTakesALogin()
{
    RegionScreenRig rig(4, 2);
    rig.Build();
    rig.host.displayState = 2;
    rig.host.shownCamera = 0;
    rig.views[0]->slot_data->camera_ok = false;
    rig.screen->Reset(false);
    QCOMPARE(gSource, 1);

    rig.host.password = 0;
    rig.screen->setSource(0);
    QCOMPARE(gSource, 1);
    // The combo box has to go back as well, or it would name a source that is not in use.
    QCOMPARE(rig.screen->combo_source->currentIndex(), 1);
    QCOMPARE(rig.host.outputs, QStringList());

    rig.host.password = 1;
    rig.screen->setSource(0);
    QCOMPARE(gSource, 0);
    // Leaving the live image switches output 2 off and clears ioStrip; returning to it sets
    // ioStrip again.
    QCOMPARE(rig.host.outputs, QStringList{"2 off"});
    QVERIFY(!rig.host.ioStrip);
    // "Live<->Temp" goes back to the live image and back again.
    rig.screen->SlotAutoChange();
    QCOMPARE(gSource, 1);
    QVERIFY(rig.host.ioStrip);
}

// Opens the screen in edit mode, switches drawing tools, then leaves with an unsaved region.
void TestDrawRoiWidget::openingAndLeaving()
{
    RegionScreenRig rig(4, 1);
    rig.Build();
    rig.host.displayState = 3;
    rig.host.curStage = 1;
    rig.host.shownCamera = 1;  // all cameras shown: the template source shows the first
    rig.host.fromTrain = true;
    CammerWidget& v = *rig.views[0];
    // The stored regions of stage 1 start empty, so the last line can tell whether the refused
    // save changed them.
    v.active_roi->roi_count[1] = 0;
    // The other tests pass false; with true the screen itself must become visible.
    rig.screen->Reset(true);
    QVERIFY(rig.screen->isVisible());
    QCOMPARE(gSource, 0);
    QCOMPARE(rig.host.shownCamera, 0);
    QCOMPARE(RegionEdit().edit_stage, 1);
    QVERIFY(rig.screen->btn_rect->isVisibleTo(rig.screen.get()));
    QVERIFY(!rig.screen->btn_prev->isVisibleTo(rig.screen.get()));
    QVERIFY(!rig.screen->combo_camera->isVisibleTo(rig.screen.get()));  // one camera

    // Tools: the polygon button starts and ends a polygon.
    rig.screen->SlotDrawPloygn();
    QCOMPARE(RegionEdit().draw_tool, 2);
    QCOMPARE(rig.screen->btn_polygon->text(), LanStr(33));
    // Choosing the rectangle also ends the polygon, so the polygon button goes from text 33 back
    // to 53.
    rig.screen->SlotDrawRect();
    QCOMPARE(RegionEdit().draw_tool, 1);
    QCOMPARE(rig.screen->btn_polygon->text(), LanStr(53));

    // An edited region: leaving asks once, saves (no database here: it is refused and
    // the stored regions stay), closes the screen and finishes the resampling.
    v.edit_roi->roi_count[1] = 1;
    v.edit_roi->roi_type[1][0] = CammerSingleton::kRect;
    // The first Yes answers the question about saving. The second is there for a box that may
    // follow, and only the first text is compared.
    DialogScript answers({Yes, Yes});
    rig.screen->SlotReturn();
    QCOMPARE(answers.texts.first(), LanStr(72));
    QVERIFY(!rig.screen->isVisible());
    QCOMPARE(gSource, -1);
    QCOMPARE(rig.host.displayState, 0);
    // Counted because fromTrain was set before the screen opened.
    QCOMPARE(rig.host.resamplingFinished, 1);
    QCOMPARE(v.active_roi->roi_count[1], 0);
}

// The Q_OBJECT class is defined in this .cpp, so its moc code has to be included after it.
QTEST_MAIN(TestDrawRoiWidget)
#include "test_drawroiwidget.moc"
