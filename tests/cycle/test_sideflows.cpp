// The main window's side of its screens, with simulated cameras: leaving the account page
// puts the main screen back step by step; opening region editing passes its page, alarm
// and password gates, offers a generated region for an empty stage, checks again after
// the answer, and shows the cavity boxes.
#include <QtTest>

#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/regiondrawing.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/indexbutton.h"
#include "cycle/iostatus.h"
#include "support/camerarig.h"
#include "support/kitrig.h"
#include "support/visionfixture.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/drawuserwidget.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"

#include <opencv2/imgproc.hpp>

namespace {

const cv::Size kSize(160, 128);

std::vector<SimCameras::Camera> TwoCameras()
{
    return {{7, QStringLiteral("HK0000001"), {UniformImage(kSize, 60)}, true},
            {7, QStringLiteral("HK0000002"), {UniformImage(kSize, 80)}, true}};
}

// Templates 0 of stages 1 and 2 of camera 1 that differ in one blob.
void WriteTemplatePair(const QString& dir)
{
    const cv::Mat first = UniformImage(kSize, 60);
    cv::Mat second = first.clone();
    second(cv::Rect(40, 30, 50, 40)).setTo(200);
    QVERIFY(QDir(dir).mkpath("cammer11") && QDir(dir).mkpath("cammer12"));
    QVERIFY(WriteImageFile(dir + "/cammer11/template0.bmp", first));
    QVERIFY(WriteImageFile(dir + "/cammer12/template0.bmp", second));
}

int Answer(int answer)
{
    return answer;
}

// The cavities checked on stage 2 of the stored regions: every other one.
bool CavityChecked(int k)
{
    return k % 2 == 0;
}

// The view's cavity boxes shown and loaded from stage 2 of its regions.
bool CavityBoxesLoaded(const CammerWidget* view)
{
    for (int k = 0; k < CammerSingleton::kCavities; ++k) {
        const CheckBox* box = view->cavity_box[k];
        if (!box || box->isHidden() || box->isChecked() != CavityChecked(k))
            return false;
    }
    return true;
}

}  // namespace

class TestSideFlows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillLanStr(); }
    void leavingTheAccountPage();
    void regionEditingOffer_data();
    void regionEditingOffer();
};

void TestSideFlows::leavingTheAccountPage()
{
    CameraRig rig(TwoCameras());
    DaRoRodava* w = rig.window;
    w->show();
    w->state.shownCamera = 0;
    const int stage = RegionEdit().edit_stage;
    for (int c = 0; c < 2; ++c) {
        CammerWidget* view = w->camera_widget[c];
        QVERIFY(view && view->IsFull());
        view->edit_roi->roi_count[stage] = 1;
        view->edit_roi->roi_type[stage][0] = CammerSingleton::kRect;
        view->edit_roi->rect_shape[stage][0].SetSelected(true);
        view->select_roi = 0;
        view->slot_data->preview_shown = true;
    }
    w->io_status->hide();
    w->SlotAccount();
    QVERIFY(w->user_widget->isVisible());
    QVERIFY(w->index_button->isHidden());
    w->state.displayState = 1;

    QTest::mouseClick(w->user_widget->returnButton, Qt::LeftButton);
    QCOMPARE(w->state.displayState, 0);
    for (int c = 0; c < 2; ++c) {
        CammerWidget* view = w->camera_widget[c];
        QCOMPARE(view->select_roi, -1);
        QVERIFY(!view->edit_roi->rect_shape[stage][0].IsSelected());
        // The region panel laid out again: a preview shown before is gone.
        QVERIFY(!view->slot_data->preview_shown);
    }
    QVERIFY(!w->index_button->isHidden());
    QVERIFY(!w->io_status->isHidden());
    QVERIFY(w->user_widget->isHidden());
    QVERIFY(!w->user_widget->Opened());
}

void TestSideFlows::regionEditingOffer_data()
{
    QTest::addColumn<QString>("before");     // what stands when the button is pressed
    QTest::addColumn<int>("answer");         // the answer to the question (354)
    QTest::addColumn<QString>("meanwhile");  // what happens while the question is open
    QTest::addColumn<bool>("opened");        // region editing opened
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("generated");

    QTest::newRow("empty stage, yes") << "" << 1 << "" << true << true << true;
    QTest::newRow("empty stage, no") << "" << 0 << "" << true << true << false;
    QTest::newRow("stage with regions") << "regions" << 1 << "" << true << false << false;
    QTest::newRow("generation off") << "auto area off" << 1 << "" << true << false << false;
    QTest::newRow("settings screen open") << "settings" << 1 << "" << false << false << false;
    QTest::newRow("alarm display") << "alarm" << 1 << "" << false << false << false;
    QTest::newRow("password refused") << "password" << 0 << "" << false << false << false;
    QTest::newRow("settings opened meanwhile") << "" << 1 << "settings" << true << true << false;
    QTest::newRow("alarm meanwhile") << "" << 1 << "alarm" << true << true << false;
    // From the multi-camera view the region screen takes the first camera.
    QTest::newRow("multi-camera view") << "multi" << 1 << "" << true << true << true;
}

void TestSideFlows::regionEditingOffer()
{
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(QString, meanwhile);
    QFETCH(bool, opened);
    QFETCH(bool, asked);
    QFETCH(bool, generated);

    CameraRig rig(
        TwoCameras(),
        [&](WizardPara& p) {
            p.enable_auto_area = before == "auto area off" ? 0 : 1;
            p.enable_cavity_display = 1;
            p.is_psw_used = before == "password" ? 1 : 0;
        },
        200, WriteTemplatePair);
    DaRoRodava* w = rig.window;
    w->show();
    w->state.shownCamera = before == "multi" ? 2 : 0;
    CammerWidget* view = w->camera_widget[0];
    for (int k = 0; k < CammerSingleton::kCavities; ++k)
        view->active_roi->cavity_check[1][k] = CavityChecked(k) ? 1 : 0;
    if (before == "regions") {
        for (int s = 0; s < CammerSingleton::kStages; ++s)
            view->active_roi->roi_count[s] = 1;
    }
    if (before == "settings")
        w->settings_widget->show();
    if (before == "alarm")
        w->state.displayState = 2;
    const int displayBefore = w->state.displayState;

    QStringList expected;
    {
        DialogScript script({[&](QDialog*) {
            if (meanwhile == "settings")
                w->settings_widget->show();
            if (meanwhile == "alarm")
                w->state.displayState = 2;
            return Answer(answer);
        }});
        w->SlotAdjustArea();
        if (before == "password")
            expected << QString();  // the password box, refused
        if (asked)
            expected << LanStr(354);
        QCOMPARE(script.texts, expected);
    }
    const int stage = RegionEdit().edit_stage;
    QCOMPARE(w->roi_widget->isVisible(), opened);
    if (!opened) {
        QCOMPARE(w->state.displayState, displayBefore);
        QVERIFY(!CavityBoxesLoaded(view));
        return;
    }
    if (meanwhile.isEmpty())
        QCOMPARE(w->state.displayState, 3);
    QVERIFY(w->index_button->isHidden());
    QVERIFY(w->io_status->isHidden());
    QCOMPARE(view->edit_roi->roi_count[stage], before == "regions" ? 1 : generated ? 1 : 0);
    if (generated) {
        QCOMPARE(view->edit_roi->roi_type[stage][0], int(CammerSingleton::kPolygon));
        QCOMPARE(view->edit_roi->algorithm[stage][0], 0);
    }
    // The cavity boxes follow the setting, unless the screen was taken meanwhile.
    QCOMPARE(CavityBoxesLoaded(view), meanwhile.isEmpty());
}

QTEST_MAIN(TestSideFlows)
#include "test_sideflows.moc"
