// The settings screen's side screens in the main window with a simulated camera: an edit
// on the Common page and one on the Advanced page, not yet confirmed, outlast a side
// screen left by its confirm or its cancel (the camera reordering with the shut-down
// declined): the screen comes back on the page it left, showing them, and its Confirm
// stores them with what the side screen changed. An opening that is no way back starts
// anew from the settings in force.
#include <QtTest>

#include <QScopeGuard>
#include <QSqlDatabase>

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/wizardpararows.h"
#include "cycle/darorodava.h"
#include "cycle/settingswindow.h"
#include "settings/customionamewidget.h"
#include "settings/editcavitywidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "support/camerarig.h"
#include "support/kitrig.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"

namespace {

constexpr int kDelay = 10;     // 1.0 S in force, 1.1 S typed
constexpr int kMinSpot = 5;    // 5 in force, 6 typed

enum class Side { Cavity, TerminalNames, Hardware, CameraOrder };

std::vector<SimCameras::Camera> OneCamera()
{
    return {{7, QStringLiteral("HK00000001"), {UniformImage(cv::Size(160, 128), 60)}, true}};
}

WizardParaWidget* Settings(CameraRig& rig)
{
    return static_cast<WizardParaWidget*>(rig.window->settings_widget);
}

void Press(WizardParaWidget* w, const char* id)
{
    w->ControlAs<ColorButton>(id)->click();
}

// The child button of a screen captioned with a catalogue entry.
ColorButton* ButtonOf(QWidget* screen, int entry)
{
    for (ColorButton* b : screen->findChildren<ColorButton*>())
        if (b->text() == LanStr(entry))
            return b;
    return nullptr;
}

// The settings as PARAM.db holds them now.
WizardPara Stored()
{
    const int lan = gLan;  // the rows carry the language too
    WizardPara stored;
    ReadParamDbRows(stored, QSqlDatabase::database(QStringLiteral("dbIn")));
    gLan = lan;
    return stored;
}

// The main window's opening of the settings screen, the operator at the advanced level
// (the pages behind the password open without asking).
void OpenSettings(CameraRig& rig)
{
    rig.window->show();
    rig.window->state.loginLevel = 2;
    OpenSettingsScreen(rig.window);
    QVERIFY(Settings(rig)->isVisible());
    QCOMPARE(Settings(rig)->curPage, 0);
}

// The Seen edits: a delay on the Common page, the smallest spot on the Advanced page.
void EditCommonAndAdvanced(WizardParaWidget* w)
{
    w->ControlAs<EditBox>("delay1")->setValue(kDelay + 1);
    Press(w, "btnToAdvance");
    QCOMPARE(w->curPage, 4);
    w->ControlAs<EditBox>("minSpot")->setValue(kMinSpot + 1);
}

}  // namespace

class TestSideScreenEdits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void editsOutlastTheSideScreen_data();
    void editsOutlastTheSideScreen();
    void anOpeningStartsFromTheSettingsInForce();
};

void TestSideScreenEdits::initTestCase()
{
    FillLanStr();
}

void TestSideScreenEdits::cleanup()
{
    for (int i = 0; i < 8; ++i)
        gCamNO[i] = i;
}

void TestSideScreenEdits::editsOutlastTheSideScreen_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("confirm");   // left by its confirm (else by its cancel)
    QTest::addColumn<int>("openFrom");   // the page whose button opens it
    QTest::addColumn<int>("systemFunction");
    const int cavity = int(Side::Cavity);
    QTest::newRow("cavity names, confirm") << cavity << true << 4 << 0;
    QTest::newRow("cavity names, cancel") << cavity << false << 4 << 0;
    // Its button is on the IO page in multi-detection only; its confirm is its only way out.
    QTest::newRow("terminal names, confirm") << int(Side::TerminalNames) << true << 3 << 4;
    QTest::newRow("hardware display, confirm") << int(Side::Hardware) << true << 4 << 0;
    // Its confirm stores the order and asks for the shut-down, which is declined.
    QTest::newRow("camera order, shut-down declined") << int(Side::CameraOrder) << true << 1 << 0;
}

void TestSideScreenEdits::editsOutlastTheSideScreen()
{
    QFETCH(int, side);
    QFETCH(bool, confirm);
    QFETCH(int, openFrom);
    QFETCH(int, systemFunction);
    CameraRig rig(OneCamera(), [systemFunction](WizardPara& p) {
        p.trigInDelay[0] = kDelay;
        p.min_spot = kMinSpot;
        p.system_function = p.system_function_set = systemFunction;
    });
    OpenSettings(rig);
    WizardParaWidget* w = Settings(rig);
    EditCommonAndAdvanced(w);
    switch (openFrom) {
    case 1: Press(w, "btnToCamera"); break;
    case 3: Press(w, "btnToIO"); break;
    default: break;
    }
    QCOMPARE(w->curPage, openFrom);

    QWidget* screen = nullptr;
    int inputFunction = -1;
    DialogScript answers({});  // the shut-down question: no
    switch (Side(side)) {
    case Side::Cavity: {
        Press(w, "btnEditCavity");
        auto* cavities = static_cast<EditCavitywidget*>(rig.window->cavity_widget);
        screen = cavities;
        QVERIFY(cavities->isVisible());
        const QString before = cavities->getResult(0, 0);
        cavities->field(0)->setText(QStringLiteral("front"));
        QVERIFY(ButtonOf(cavities, confirm ? 121 : 124));
        ButtonOf(cavities, confirm ? 121 : 124)->click();
        QCOMPARE(cavities->getResult(0, 0), confirm ? QStringLiteral("front") : before);
        break;
    }
    case Side::TerminalNames: {
        QVERIFY(w->ControlAs<ColorButton>("btnIOName")->isVisible());
        Press(w, "btnIOName");
        auto* names = static_cast<CustomIONameWidget*>(rig.window->io_name_widget);
        screen = names;
        QVERIFY(names->isVisible());
        inputFunction = names->inputCombo(0)->currentIndex() == 10 ? 11 : 10;
        names->inputCombo(0)->setCurrentIndex(inputFunction);
        ButtonOf(names, 121)->click();
        QCOMPARE(gpWParaBak->input_name_order[0], inputFunction);
        break;
    }
    case Side::Hardware: {
        Press(w, "btnReadConfiguration");
        auto* hardware = rig.window->findChild<HardwareConfigurationWidget*>();
        screen = hardware;
        QVERIFY(hardware && hardware->isVisible());
        hardware->ConfirmButton(1)->click();
        break;
    }
    case Side::CameraOrder: {
        Press(w, "btnReordering");
        auto* order = static_cast<WidgetChangeCamera*>(rig.window->change_camera_widget);
        screen = order;
        QVERIFY(order->isVisible());
        order->ConfirmButton()->click();
        QCOMPARE(answers.texts, QStringList{LanStr(291)});
        break;
    }
    }
    QVERIFY(screen->isHidden());
    // Back on the page left, the edits shown as typed, no question asked on the way.
    QVERIFY(w->isVisible());
    QCOMPARE(w->curPage, openFrom);
    QCOMPARE(answers.runs, Side(side) == Side::CameraOrder ? 1 : 0);
    QCOMPARE(w->ControlAs<EditBox>("delay1")->value(), kDelay + 1);
    QCOMPARE(w->ControlAs<EditBox>("minSpot")->value(), kMinSpot + 1);
    QCOMPARE(gpWPara->trigInDelay[0], kDelay);

    // The settings screen's Confirm stores them, with what the side screen changed.
    {
        DialogScript yes({[](QDialog*) { return 1; }, [](QDialog*) { return 1; }, [](QDialog*) { return 1; }});
        Press(w, "btnConfirm");
        QVERIFY(!yes.texts.isEmpty());
    }
    QVERIFY(w->isHidden());
    QCOMPARE(gpWPara->trigInDelay[0], kDelay + 1);
    QCOMPARE(gpWPara->min_spot, kMinSpot + 1);
    const WizardPara stored = Stored();
    QCOMPARE(stored.trigInDelay[0], kDelay + 1);
    QCOMPARE(stored.min_spot, kMinSpot + 1);
    if (inputFunction >= 0)
        QCOMPARE(stored.input_name_order[0], inputFunction);
}

// A side screen hidden by anything but its own buttons leads nowhere back: the next
// opening of the settings screen starts on Common with the settings in force, not on the
// page and with the edits of the screen left behind.
void TestSideScreenEdits::anOpeningStartsFromTheSettingsInForce()
{
    CameraRig rig(OneCamera(), [](WizardPara& p) {
        p.trigInDelay[0] = kDelay;
        p.min_spot = kMinSpot;
    });
    OpenSettings(rig);
    WizardParaWidget* w = Settings(rig);
    EditCommonAndAdvanced(w);
    Press(w, "btnEditCavity");
    QVERIFY(w->isHidden());
    rig.window->cavity_widget->hide();

    OpenSettingsScreen(rig.window);
    QVERIFY(w->isVisible());
    QCOMPARE(w->curPage, 0);
    QVERIFY(w->Control("delay1")->isVisible());
    QVERIFY(!w->Control("minSpot")->isVisible());
    QCOMPARE(w->ControlAs<EditBox>("delay1")->value(), kDelay);
    QCOMPARE(w->ControlAs<EditBox>("minSpot")->value(), kMinSpot);

    // A side screen's way back while the settings screen is up already changes nothing,
    // and leaves nothing behind for the next opening.
    w->ControlAs<EditBox>("delay1")->setValue(kDelay + 2);
    static_cast<EditCavitywidget*>(rig.window->cavity_widget)->Reject();
    QVERIFY(w->isVisible());
    QCOMPARE(w->ControlAs<EditBox>("delay1")->value(), kDelay + 2);
    w->hide();
    OpenSettingsScreen(rig.window);
    QCOMPARE(w->ControlAs<EditBox>("delay1")->value(), kDelay);
}

QTEST_MAIN(TestSideScreenEdits)
#include "test_sidescreenedits.moc"
