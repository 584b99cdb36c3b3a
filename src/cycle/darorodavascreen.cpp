// The main window's screen duties: the login gates and the screens they open, the panel
// notices, and the camera view layout with its pan/zoom buttons.
#include <algorithm>

#include <QMouseEvent>
#include <QMutexLocker>
#include <QTimer>

#include <glog/logging.h>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/paneldevice.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "camera/liveview.h"
#include "cycle/darorodava.h"
#include "cycle/iostriplayout.h"
#include "camera/drawroiwidget.h"
#include "cycle/logingates.h"
#include "cycle/settingswindow.h"
#include "cycle/viewlayout.h"
#include "settings/helpwidget.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/drawuserwidget.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"
#include "vision/imageglobals.h"

namespace {

// A null pointer counts as not visible, so the callers can pass a screen that was not created
// without testing it first.
bool Visible(const QWidget* w)
{
    return w && w->isVisible();
}

}  // namespace

bool DaRoRodava::SettingsVisible() const
{
    return Visible(settings_widget);
}

bool DaRoRodava::RegionEditorVisible() const
{
    return Visible(roi_widget);
}

bool DaRoRodava::SideScreenVisible() const
{
    return Visible(change_camera_widget) || Visible(io_name_widget) || Visible(cavity_widget);
}

int DaRoRodava::CheckPassword()
{
    return gates->CheckPassword();
}

bool DaRoRodava::CheckRoot()
{
    return gates->CheckRoot();
}

void DaRoRodava::SlotSystemPara()
{
    if (SettingsVisible() || RegionEditorVisible() || SideScreenVisible())
        return;
    // LowerForSettings comes before CheckPassword, so the password check works on whatever level
    // it leaves.
    gates->LowerForSettings();
    // displayState is read only after CheckPassword has returned, so a change to state 2 during
    // the check still keeps the settings screen closed.
    if (CheckPassword() <= 0 || state.displayState == 2)
        return;
    if (index_button)
        index_button->SlotShowHideTimeout();
    OpenSettingsScreen(this);
}

void DaRoRodava::SlotAccount()
{
    if (SettingsVisible() || RegionEditorVisible() || Visible(change_camera_widget) || Visible(io_name_widget) ||
        state.displayState == 2)
        return;
    if (index_button)
        index_button->hide();
    if (user_widget)
        user_widget->Reset(false);
}

// Puts the main view back: the strip and the bar are shown again, displayState returns to 0, and
// region selections are dropped before the views refresh their region parameters and repaint.
void DaRoRodava::LeaveAccountPage()
{
    if (io_status)
        io_status->show();
    state.displayState = 0;
    // camera_widget has eight slots, so a larger or negative numCamera must not become the loop
    // bound: 10 gives 8, -1 gives 0.
    const int opened = std::clamp(numCamera, 0, 8);
    for (int c = 0; c < opened; ++c) {
        if (camera_widget[c])
            camera_widget[c]->DeselectROI();
    }
    if (index_button)
        index_button->show();
    if (user_widget)
        user_widget->hide();
    for (CammerWidget* view : camera_widget) {
        if (!view)
            continue;
        view->ShowHideROIPara();
        view->update();
    }
    update();
}

void DaRoRodava::SlotHelp()
{
    if (help_widget)
        help_widget->show();
}

// Insertion only leaves a record. Removal is recorded first, whether or not the warning follows;
// the box needs both the lostUpanAlarm setting and an existing gpWarnBox.
void DaRoRodava::SlotCopy2DiskStateChange(bool inserted)
{
    if (inserted) {
        InsertRecord(LanStr(670));
        return;
    }
    InsertRecord(LanStr(672));
    if (gpWPara && gpWPara->lostUpanAlarm && gpWarnBox) {
        gpWarnBox->setText(LanStr(671));
        ExecDialog(gpWarnBox);
    }
}

void DaRoRodava::BuildZoomButtons()
{
    // Pixmaps in gpPixmapMove order: origin, up, down, left, right, zoom in, zoom out.
    struct ZoomButton {
        int pixmap;
        bool repeats;
        void (DaRoRodava::*slot)();
    };
    // The position in this table is the button's place in the column and its index in zoom_button.
    // The enlarge button must stay first, because MShowHide keeps only index 0 on screen in mode
    // 1.
    const ZoomButton buttons[7] = {
        {5, true, &DaRoRodava::MEnlargeScale}, {0, false, &DaRoRodava::MRecovery},
        {6, true, &DaRoRodava::MReductionScale}, {1, true, &DaRoRodava::SlotMoveT},
        {2, true, &DaRoRodava::SlotMoveB}, {3, true, &DaRoRodava::SlotMoveL},
        {4, true, &DaRoRodava::SlotMoveR},
    };
    for (int i = 0; i < 7; ++i) {
        // A pixmap that was not loaded gives a button without a picture, which still works.
        const QPixmap* pixmap = gpPixmapMove[buttons[i].pixmap];
        auto* button = new ColorButton(pixmap ? *pixmap : QPixmap(), this);
        if (buttons[i].repeats)
            button->SetRepeat();
        connect(button, &QPushButton::clicked, this, buttons[i].slot);
        // The buttons start hidden; MShowHide decides which of them appear.
        button->hide();
        zoom_button[i] = button;
    }
    PlaceZoomButtons();
    // The region editor's column moves from one side to the other: the buttons follow.
    if (roi_widget)
        roi_widget->installEventFilter(this);
}

void DaRoRodava::PlaceZoomButtons()
{
    // Clear of the bottom band, where the I/O strip and the region editor's legend lie,
    // and on the side the region editor's column leaves free.
    const int band = std::max(StripHeight(gShowW), ViewGeometryFor(gShowW).legendUp);
    // With gShowW 1000, an editor centred at x 200 lies left of 500, so the buttons go to the
    // right. With the editor hidden or centred at 500 or beyond, right is false.
    const bool right = RegionEditorVisible() && roi_widget->geometry().center().x() < gShowW / 2;
    const ZoomColumn column = LayOutZoomButtons(gShowW, gShowH, band, right);
    for (int i = 0; i < 7; ++i) {
        if (zoom_button[i])
            zoom_button[i]->setGeometry(column.button[i]);
    }
}

// Lays out the views for the current state.shownCamera, which callers set beforehand. Pan and zoom
// go back to neutral, so nothing of the previous view's adjustment carries over.
void DaRoRodava::ChangeCammer()
{
    state.panX = state.panY = 0;
    state.zoom = 1;
    const ViewLayout layout = LayOutCameraViews(numCamera, state.shownCamera, gShowW, gShowH, gImageW, gImageH);
    for (int i = 0; i < 8; ++i) {
        CammerWidget* view = camera_widget[i];
        if (!view)
            continue;
        if (layout.visible[i]) {
            view->setGeometry(layout.view[i]);
            view->show();
        } else {
            view->hide();
        }
    }
    // A layout that sets no scales leaves those of the previous layout in force.
    if (layout.setsScales) {
        state.viewScaleX = layout.viewScaleX;
        state.viewScaleY = layout.viewScaleY;
        state.layoutScaleX = layout.layoutScaleX;
        state.layoutScaleY = layout.layoutScaleY;
    }
    MShowHide(layout.zoomButtonsMode);
    // The bar and the strip stay above the views, and under a screen laid over them.
    RaiseUnderScreens(io_status);
    // The order of raising counts: MShowHide has raised the zoom buttons, then comes the strip,
    // and the bar last, so the bar ends on top of both. This also holds under an open screen,
    // since each widget is put directly beneath it.
    RaiseUnderScreens(index_button);
}

QList<QWidget*> DaRoRodava::ScreensOverMain() const
{
    return {settings_widget, change_camera_widget, io_name_widget, cavity_widget, hardware_widget, help_widget};
}

bool DaRoRodava::ScreenOverMain() const
{
    const QList<QWidget*> screens = ScreensOverMain();
    // isHidden is true only for a widget hidden itself, so a screen still counts as open while the
    // main window around it is not shown.
    return std::any_of(screens.begin(), screens.end(), [](const QWidget* w) { return w && !w->isHidden(); });
}

void DaRoRodava::RaiseUnderScreens(QWidget* w)
{
    if (!w)
        return;
    if (!ScreenOverMain()) {
        w->raise();
        return;
    }
    // Under the lowest of them, shown or not: the settings screen comes back from a side
    // screen without being raised again.
    const QList<QWidget*> screens = ScreensOverMain();
    for (QObject* child : children()) {  // bottom to top
        auto* screen = qobject_cast<QWidget*>(child);
        // The null test is needed: children() also holds objects that are no widgets, for which
        // the cast gives null, and the screen list may contain null pointers too.
        if (screen && screen != w && screens.contains(screen)) {
            // stackUnder reorders the very child list this loop walks, so the function must return
            // right after it.
            w->stackUnder(screen);
            return;
        }
    }
}

// Watches without consuming: the event is passed on to the base class after the zoom buttons were
// placed again or an open number pad was closed.
bool DaRoRodava::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == roi_widget && roi_widget &&
        (event->type() == QEvent::Move || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        PlaceZoomButtons();
    if (event->type() == QEvent::MouseButtonPress) {
        // The press may belong to any watched widget, so it is compared in global coordinates,
        // mapped into each pad. A press inside a pad leaves that pad open.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        for (QWidget* pad : {static_cast<QWidget*>(gpNumPad), static_cast<QWidget*>(gpNumCharPad)}) {
            if (pad && pad->isVisible() && !pad->rect().contains(pad->mapFromGlobal(at)))
                pad->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DaRoRodava::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the window takes the keyboard focus away from the child that had it.
    setFocus(Qt::OtherFocusReason);
    QWidget::mouseReleaseEvent(event);
}

// Returns false when there is no bar or the press was not used, and true when the bar took it or
// an open screen blocks it.
bool DaRoRodava::BarPressed()
{
    if (!index_button)
        return false;
    // A view showing around the settings screen or a side screen takes no press: the bar
    // would come over the screen, and a second press would show another camera than the
    // one being tuned.
    if (ScreenOverMain())
        return true;
    // Starting a running timer begins its time anew, so each press that gets here postpones its
    // timeout by hideMs.
    index_button->hideTimer->start(index_button->hideMs);
    if ((state.displayState == 0 || state.displayState == 1) && index_button->ViewPressed()) {
        if (gpNumPad)
            gpNumPad->HideUpdate();
        return true;
    }
    return false;
}

void DaRoRodava::SlotReturn()
{
    if (SettingsVisible() || RegionEditorVisible())
        return;
    if (numCamera > 1) {
        // One past the last camera index, so no single camera is selected: with 4 cameras the
        // indexes are 0 to 3 and shownCamera becomes 4.
        state.shownCamera = numCamera;
        ChangeCammer();
    } else {
        state.shownCamera = 0;
        state.panX = state.panY = 0;
        state.zoom = 1;
    }
}

// The mode asked for is only a request: ZoomButtonsMode settles it from the image-adjust setting
// and the present mode. The result 2 shows all seven buttons, 1 only the enlarge button, and other
// values none.
void DaRoRodava::MShowHide(int mode)
{
    state.zoomButtons = ZoomButtonsMode(mode, gpWPara && gpWPara->enable_image_adjust, state.zoomButtons);
    // Placing comes before showing, so a button never appears at an outdated position.
    PlaceZoomButtons();
    for (int i = 0; i < 7; ++i) {
        if (!zoom_button[i])
            continue;
        const bool shown = state.zoomButtons == 2 || (state.zoomButtons == 1 && i == 0);
        zoom_button[i]->setVisible(shown);
        if (shown)
            RaiseUnderScreens(zoom_button[i]);
    }
}

// A step of 1 enlarges, -1 reduces and 0 restores. The scale lives in the shared state, so every
// visible view is repainted.
void DaRoRodava::MScale(int step)
{
    ScaleView(state, step);
    update();
    for (CammerWidget* view : camera_widget)
        if (view && view->isVisible())
            view->update();
}

void DaRoRodava::SlotMove(int dx, int dy)
{
    // MoveView returning false ends the move without a repaint.
    if (!MoveView(state, dx, dy))
        return;
    for (CammerWidget* view : camera_widget)
        if (view && view->isVisible())
            view->update();
}

// In mode 1 a press only asks for the full column and leaves the scale alone; once mode 2 is in
// force, further presses enlarge. Each press restarts the 30 seconds after which MTimerScale folds
// the column.
void DaRoRodava::MEnlargeScale()
{
    scale_timer->start(30000);
    if (state.zoomButtons == 1)
        MShowHide(2);
    else if (state.zoomButtons == 2)
        MScale(1);
}

void DaRoRodava::MRecovery()
{
    scale_timer->start(30000);
    MScale(0);
}

void DaRoRodava::MReductionScale()
{
    scale_timer->start(30000);
    MScale(-1);
}

void DaRoRodava::SlotMoveT()
{
    scale_timer->start(30000);
    SlotMove(0, -1);
}

void DaRoRodava::SlotMoveB()
{
    scale_timer->start(30000);
    SlotMove(0, 1);
}

void DaRoRodava::SlotMoveL()
{
    scale_timer->start(30000);
    SlotMove(-1, 0);
}

void DaRoRodava::SlotMoveR()
{
    scale_timer->start(30000);
    SlotMove(1, 0);
}

// Runs when no zoom or move button was pressed for 30 seconds. It folds the full column to the
// enlarge button and leaves pan and zoom as they are.
void DaRoRodava::MTimerScale()
{
    // A QTimer repeats by default, so it is stopped here until the next press starts it again.
    scale_timer->stop();
    if (state.zoomButtons == 2)
        MShowHide(1);
}
