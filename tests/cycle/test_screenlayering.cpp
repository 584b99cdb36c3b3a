// The settings screen stays usable and can always be left, whatever its camera page does
// to the main screen behind it: after a camera switch (once, twice), the simple display
// and back, Restore, a camera lost and back, and taps on the camera views around it,
// every control of its page bar and of the camera page's tool row is the widget under
// its centre, nothing of the main screen (I/O strip, button bar, pan/zoom buttons) lies
// over it, the bar stays away and the shown camera stays the one being tuned; a tap on
// Confirm, delivered where the window system finds it, closes the screen (asking first
// when a value changed), keeps the login and stores a value typed before it. An alarm
// still hides the screen and lays the views out with their strip. The whole main window
// with two simulated cameras, on each panel size in a child process of its own.
#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "core/cycleglobals.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/indexbutton.h"
#include "cycle/iostatus.h"
#include "cycle/windowadapters.h"
#include "settings/editcavitywidget.h"
#include "settings/wizardparawidget.h"
#include "support/camerarig.h"
#include "support/panelchild.h"
#include "support/simcameras.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>

namespace {

constexpr char kChildArgument[] = "--layering-child";

int faults = 0;
int checked = 0;

void Fault(const QString& what)
{
    std::printf("fault: %s\n", qPrintable(what));
    ++faults;
}

QString Name(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool Within(const QWidget* w, const QWidget* ancestor)
{
    return w && (w == ancestor || ancestor->isAncestorOf(w));
}

// A touch at a point of the panel: it goes where the window system sends it.
void TouchAt(QPoint global)
{
    QWindow* window = QGuiApplication::topLevelAt(global);
    if (!window) {
        Fault(QStringLiteral("no window at %1,%2").arg(global.x()).arg(global.y()));
        return;
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

QPoint Centre(const QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

const char* const kPageBar[6] = {"btnToCommon", "btnToCamera", "btnToNetwork", "btnToIO", "btnToAdvance",
                                  "btnConfirm"};
const char* const kToolRow[4] = {"btnShowMode", "btnSwitchCamera", "btnAutoExpose", "btnRestore"};

// A control of the open screen takes its touch: the window system finds it under its centre.
bool TakesTouch(WizardParaWidget* settings, const char* id, const QString& where)
{
    QWidget* control = settings->Control(id);
    ++checked;
    QWidget* at = QApplication::widgetAt(Centre(control));
    if (Within(at, control))
        return true;
    Fault(QStringLiteral("%1: %2 lies under %3").arg(where, QLatin1String(id), Name(at)));
    return false;
}

void Tap(WizardParaWidget* settings, const char* id, const QString& where)
{
    if (TakesTouch(settings, id, where))
        TouchAt(Centre(settings->Control(id)));
}

enum class Step { SwitchCamera, ShowMode, Restore, LoseCamera, TapView, TapOtherView, TypeExposure, CavityNames };

struct Scenario {
    const char* name;
    QList<Step> steps;
};

struct Run {
    DaRoRodava* window;
    WizardParaWidget* settings;
    int expectedShown = 0;
    int typedExposure = -1;  // the value typed into the tuned camera's exposure box
    int questions = 0;
};

bool IsView(DaRoRodava* window, const QWidget* w)
{
    return std::any_of(std::begin(window->camera_widget), std::end(window->camera_widget),
                       [w](const CammerWidget* view) { return view && Within(w, view); });
}

// A tap at the top of the panel, above the settings screen, on the camera view there.
void TapViewAbove(DaRoRodava* window, int x, const QString& where)
{
    const QPoint global = window->mapToGlobal(QPoint(x, 5));
    QWidget* at = QApplication::widgetAt(global);
    if (!IsView(window, at))
        Fault(where + QStringLiteral(": no camera view above the screen but %1").arg(Name(at)));
    TouchAt(global);
}

void DoStep(Run& run, Step step, const QString& where)
{
    DaRoRodava* window = run.window;
    WizardParaWidget* settings = run.settings;
    switch (step) {
    case Step::SwitchCamera:
        Tap(settings, "btnSwitchCamera", where);
        run.expectedShown = settings->tuneCamera;
        break;
    case Step::ShowMode: {
        Tap(settings, "btnShowMode", where);
        if (settings->simpleMode)
            run.expectedShown = settings->tuneCamera;
        break;
    }
    case Step::Restore: {
        const DialogAnswerer previous = SetDialogAnswerer([](QDialog*) { return 1; });
        Tap(settings, "btnRestore", where);
        SetDialogAnswerer(previous);
        break;
    }
    case Step::LoseCamera:
        CameraLost(0);
        CameraRestart();
        QCoreApplication::processEvents();
        if (gisLost)
            Fault(where + QStringLiteral(": the camera did not come back"));
        break;
    case Step::TapView:
    case Step::TapOtherView:
        TapViewAbove(window, step == Step::TapView ? 5 : gShowW / 2 + 5, where);
        break;
    case Step::CavityNames: {
        // A side screen: the cavity names from the Advanced page (the advanced login
        // taken), the views showing around it tapped, then its cancel back to the
        // settings screen.
        window->state.loginLevel = 2;
        Tap(settings, "btnToAdvance", where);
        Tap(settings, "btnEditCavity", where);
        auto* names = static_cast<EditCavitywidget*>(window->cavity_widget);
        if (!names->isVisible() || settings->isVisible()) {
            Fault(where + QStringLiteral(": the cavity names did not open"));
            break;
        }
        for (const int x : {5, gShowW / 2 + 5}) {
            const QPoint global = window->mapToGlobal(QPoint(x, 5));
            if (IsView(window, QApplication::widgetAt(global)))
                TouchAt(global);
        }
        // It lies whole on the panel, a short one too, and its Confirm and Cancel take
        // their touch.
        ++checked;
        if (!QRect(QPoint(0, 0), window->size()).contains(names->geometry()))
            Fault(where + QStringLiteral(": the cavity names lie at %1,%2 %3x%4, off the panel")
                              .arg(names->x())
                              .arg(names->y())
                              .arg(names->width())
                              .arg(names->height()));
        const QList<QPair<QWidget*, QString>> buttons = {{names->confirm(), QStringLiteral("confirm")},
                                                          {names->cancel(), QStringLiteral("cancel")}};
        for (const auto& [button, what] : buttons) {
            ++checked;
            QWidget* at = QApplication::widgetAt(Centre(button));
            if (!Within(at, button))
                Fault(where + QStringLiteral(": the cavity names' %1 lies under %2").arg(what, Name(at)));
        }
        TouchAt(Centre(names->cancel()));
        if (names->isVisible() || !settings->isVisible()) {
            Fault(where + QStringLiteral(": the cavity names' cancel did not lead back"));
            names->Reject();
            QCoreApplication::processEvents();
        }
        break;
    }
    case Step::TypeExposure: {
        auto* box = settings->ControlAs<EditBox>("exposure");
        run.typedExposure = box->value() < 100 ? box->value() + 1 : 99;
        box->setValue(run.typedExposure);
        break;
    }
    }
}

// Nothing of the main screen lies over the open screen: where the strip, the bar or a
// pan/zoom button shares the screen's area, the screen is what the window system finds.
void CheckNothingOver(DaRoRodava* window, WizardParaWidget* settings, const QString& where)
{
    QList<QPair<QWidget*, QString>> pieces = {{window->io_status, QStringLiteral("the I/O strip")},
                                               {window->index_button, QStringLiteral("the button bar")}};
    for (int i = 0; i < 7; ++i)
        pieces.push_back({window->ZoomButton(i), QStringLiteral("pan/zoom button %1").arg(i)});
    for (const auto& [piece, name] : pieces) {
        if (!piece->isVisible())
            continue;
        const QRect shared = piece->geometry() & settings->geometry();
        if (shared.isEmpty())
            continue;
        ++checked;
        QWidget* at = QApplication::widgetAt(window->mapToGlobal(shared.center()));
        if (!Within(at, settings))
            Fault(QStringLiteral("%1: %2 lies over the settings screen (%3 found there)")
                      .arg(where, name, Name(at)));
    }
}

void CheckScreen(Run& run, const QString& where)
{
    DaRoRodava* window = run.window;
    WizardParaWidget* settings = run.settings;
    if (!settings->isVisible()) {
        Fault(where + QStringLiteral(": the settings screen closed"));
        return;
    }
    if (!settings->simpleMode) {
        for (const char* id : kPageBar)
            TakesTouch(settings, id, where);
    }
    if (settings->curPage == 1) {
        for (const char* id : kToolRow)
            TakesTouch(settings, id, where);
    }
    CheckNothingOver(window, settings, where);
    if (window->index_button->isVisible())
        Fault(where + QStringLiteral(": the button bar came up"));
    if (window->state.shownCamera != run.expectedShown)
        Fault(QStringLiteral("%1: camera %2 shown, not %3")
                  .arg(where)
                  .arg(window->state.shownCamera)
                  .arg(run.expectedShown));
}

void RunScenario(DaRoRodava* window, const Scenario& scenario)
{
    auto* settings = static_cast<WizardParaWidget*>(window->settings_widget);
    Run run{window, settings};
    window->state.loginLevel = 1;
    run.expectedShown = window->state.shownCamera;
    window->SlotSystemPara();
    QCoreApplication::processEvents();
    const QString name = QString::fromLatin1(scenario.name);
    if (!settings->isVisible()) {
        Fault(name + QStringLiteral(": the settings screen did not open"));
        return;
    }
    Tap(settings, "btnToCamera", name);
    if (settings->curPage != 1)
        Fault(name + QStringLiteral(": the camera page did not open"));
    for (int i = 0; i < scenario.steps.size(); ++i) {
        const QString where = QStringLiteral("%1, step %2").arg(name).arg(i + 1);
        DoStep(run, scenario.steps[i], where);
        CheckScreen(run, where);
    }

    // Confirm, tapped where it shows; a changed value is asked about and kept.
    const int tuned = settings->tuneCamera;
    const bool changed = !(*gpWParaBak == *gpWPara);
    const DialogAnswerer previous = SetDialogAnswerer([&run](QDialog*) {
        ++run.questions;
        return 1;
    });
    Tap(settings, "btnConfirm", name + QStringLiteral(", Confirm"));
    SetDialogAnswerer(previous);
    if (settings->isVisible())
        Fault(name + QStringLiteral(": Confirm did not close the screen"));
    if (run.questions != (changed ? 1 : 0))
        Fault(QStringLiteral("%1: %2 questions at Confirm, value changed: %3")
                  .arg(name)
                  .arg(run.questions)
                  .arg(changed));
    if (window->state.loginLevel != 1)
        Fault(QStringLiteral("%1: the login changed to %2").arg(name).arg(window->state.loginLevel));
    if (run.typedExposure >= 0 && gpWPara->expose_time[tuned] != run.typedExposure)
        Fault(QStringLiteral("%1: camera %2's exposure %3 in force, %4 typed")
                  .arg(name)
                  .arg(tuned + 1)
                  .arg(gpWPara->expose_time[tuned])
                  .arg(run.typedExposure));

    // The next scenario starts from the main screen's grid, the screen closed.
    settings->hide();
    window->state.shownCamera = numCamera;
    window->ChangeCammer();
    window->index_button->SlotShowHideTimeout();
    QCoreApplication::processEvents();
}

// The alarm hides the screen and shows every camera with the strip over the views.
void CheckAlarm(DaRoRodava* window)
{
    auto* settings = static_cast<WizardParaWidget*>(window->settings_widget);
    window->state.loginLevel = 1;
    window->SlotSystemPara();
    Tap(settings, "btnToCamera", QStringLiteral("alarm"));
    Tap(settings, "btnSwitchCamera", QStringLiteral("alarm"));
    // The stage decision's alarm: the alarm display, then the screen's part.
    window->state.displayState = 2;
    WindowCycleScreen(*window).ShowAlarm();
    QCoreApplication::processEvents();
    ++checked;
    if (settings->isVisible())
        Fault(QStringLiteral("alarm: the settings screen stayed"));
    if (window->state.shownCamera != numCamera)
        Fault(QStringLiteral("alarm: camera %1 shown, not all").arg(window->state.shownCamera));
    // Inside the screen: the offscreen window system puts a frame round the window.
    const QPoint stripPoint = window->mapToGlobal(QPoint(10, gShowH - 10));
    if (!window->io_status->isVisible() || QApplication::widgetAt(stripPoint) != window->io_status)
        Fault(QStringLiteral("alarm: %1 at the strip's place").arg(Name(QApplication::widgetAt(stripPoint))));
    window->roi_widget->Restart();
    QCoreApplication::processEvents();
}

int LayeringChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const cv::Mat image = UniformImage(cv::Size(640, 480), 60);
    CameraRig rig({{7, QStringLiteral("HK00000001"), {image}, true}, {7, QStringLiteral("HK00000002"), {image}, true}},
                  [](WizardPara& p) {
                      p.is_psw_used = 1;        // the strip's tap logs out: a covered row shows it
                      p.enable_image_adjust = 1;  // the pan/zoom buttons show beside a single view
                  });
    DaRoRodava* window = rig.window;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        Fault(QStringLiteral("the main window did not show"));
    std::printf("screen %d x %d, %d cameras\n", gShowW, gShowH, numCamera);
    if (numCamera != 2)
        Fault(QStringLiteral("%1 cameras opened, not 2").arg(numCamera));

    using S = Step;
    const Scenario scenarios[] = {
        {"camera switched once", {S::SwitchCamera}},
        {"camera switched twice", {S::SwitchCamera, S::SwitchCamera}},
        {"simple display and back", {S::ShowMode, S::ShowMode}},
        {"restore", {S::Restore}},
        {"camera lost and back", {S::LoseCamera}},
        {"one tap on a view", {S::TapView}},
        {"two taps on the views", {S::TapView, S::TapOtherView}},
        {"camera switched, then two taps", {S::SwitchCamera, S::TapView, S::TapOtherView}},
        {"simple display, taps, back", {S::ShowMode, S::TapView, S::TapOtherView, S::ShowMode}},
        {"camera switched, exposure typed", {S::SwitchCamera, S::TypeExposure}},
        {"simple display, exposure typed, back", {S::ShowMode, S::TypeExposure, S::ShowMode}},
        {"cavity names with taps around, then back", {S::CavityNames}},
        {"camera switched, cavity names with taps around, back", {S::SwitchCamera, S::CavityNames}},
    };
    for (const Scenario& scenario : scenarios)
        RunScenario(window, scenario);
    CheckAlarm(window);
    std::printf("checked %d, faults %d\n", checked, faults);
    std::fflush(stdout);
    return faults == 0 ? 0 : 1;
}

}  // namespace

class TestScreenLayering : public QObject {
    Q_OBJECT
private slots:
    void settingsScreenAlwaysTakesItsTouches_data();
    void settingsScreenAlwaysTakesItsTouches();
};

void TestScreenLayering::settingsScreenAlwaysTakesItsTouches_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::newRow("wide 1920 x 1080") << QSize(1920, 1080);
    QTest::newRow("compact 1024 x 768") << QSize(1024, 768);
    QTest::newRow("compact 800 x 600") << QSize(800, 600);
}

void TestScreenLayering::settingsScreenAlwaysTakesItsTouches()
{
    QFETCH(QSize, panel);
    const PanelChildRun run = RunAtPanelSize(panel, QString::fromLatin1(kChildArgument));
    QString why;
    QVERIFY2(ChildChecksPassed(run, panel, QStringLiteral("faults 0"), &why), qPrintable(why));
}

int main(int argc, char** argv)
{
    TestScreenLayering test;
    return PanelChildMain(argc, argv, kChildArgument, LayeringChild, test);
}

#include "test_screenlayering.moc"
