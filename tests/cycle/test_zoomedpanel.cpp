// The region panel on the zoomed region editor of the whole program: zoomed in three steps
// by taps on the zoom-in button, "Change Area" and "Draw Rectangle" tapped and a rectangle
// dragged open on the view, the panel stands beside the new region, clear of it, its
// handles and the pan/zoom buttons; it follows the region when the view is zoomed out, moved and taken back to the
// origin while the region stays selected. Each panel size runs in a child process whose
// offscreen screen has that size. With MOULD_VIEW_PICTURES set to a folder, the child
// leaves its picture there (editor-zoomed-<width>.png).
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "core/cycleglobals.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"
#include "support/panelchild.h"
#include "support/simcameras.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/slider.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kChildArgument[] = "--zoomed-panel-child";

int faults = 0;
int checked = 0;

QString Text(QRect r)
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

void Fault(const QString& what)
{
    std::printf("fault: %s\n", qPrintable(what));
    ++faults;
}

void Touch(QWidget* view, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, p, view->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void Tap(QWidget* button, int times = 1)
{
    for (int k = 0; k < times; ++k)
        QTest::mouseClick(button, Qt::LeftButton);
}

// The shown widgets of the panel, in window coordinates.
QList<QPair<QRect, QString>> PanelWidgets(DaRoRodava* window, CammerWidget* view)
{
    QList<QPair<QRect, QString>> out;
    const QList<QPair<QWidget*, QString>> parts{
        {view->slider_sens, QStringLiteral("sensitivity bar")},
        {view->slider_area, QStringLiteral("area bar")},
        {view->slider_minwh, QStringLiteral("size bar")},
        {view->label_func, QStringLiteral("Func")},
        {view->btn_func, QStringLiteral("function")},
        {view->btn_para, QStringLiteral("Param Switch")},
        {view->combo_out, QStringLiteral("output")},
        {view->btn_next, QStringLiteral("ROI Switch")},
        {view->btn_object, QStringLiteral("T-L Point")},
        {view->btn_step[0], QStringLiteral("step 1")},
        {view->btn_step[1], QStringLiteral("step 2")},
        {view->btn_step[2], QStringLiteral("step 3")},
        {view->btn_step[3], QStringLiteral("step 4")},
    };
    for (const auto& [w, name] : parts)
        if (w->isVisibleTo(window))
            out.push_back({QRect(w->mapTo(window, QPoint(0, 0)), w->size()), name});
    return out;
}

// The selected rectangle as the view draws it now: its box and its control squares, in
// window coordinates, as far as they lie on the panel.
QRect DrawnRegion(DaRoRodava* window, CammerWidget* view)
{
    const QRect corners = view->edit_roi->rect_shape[RegionEdit().edit_stage][view->select_roi].rect;
    const double z = window->state.zoom;
    const QPointF pan(window->state.panX, window->state.panY);
    const auto drawn = [&](const QRectF& r) { return QRectF(pan + r.topLeft() * z, r.size() * z); };
    QRectF all = drawn(QRectF(ShapeGeometry::Normalised(corners)));
    for (int k = 0; k < ShapeGeometry::kCtrlCount; ++k) {
        const QPoint c = ShapeGeometry::CtrlPoint(corners, k);
        all |= drawn(QRectF(c.x() - 3, c.y() - 3, 7, 7));
    }
    return all.toAlignedRect().translated(view->mapTo(window, QPoint(0, 0))) & window->rect();
}

// The faults of the panel as it stands now; none when it is clear of everything.
QStringList PanelFaults(DaRoRodava* window, CammerWidget* view)
{
    QStringList out;
    const QRect region = DrawnRegion(window, view);
    const auto panel = PanelWidgets(window, view);
    if (panel.isEmpty())
        out << QStringLiteral("the panel is not shown");
    // Beside the region, below it or above it, as near as its handles let it stand,
    // wherever the panel has room there: it follows the region, not only keeps off it.
    QRect whole;
    for (const auto& [r, name] : panel)
        whole |= r;
    const double z = window->state.zoom;
    const int near = static_cast<int>(10 + 7 * z);
    // The lowest allowed bottom, above the fixed move buttons where they stand higher.
    const int moveButtons = view->btn_move[0]->mapTo(window, QPoint(0, 0)).y();
    const int lowest = std::min(gShowH - (gShowW > 1024 ? 70 : 50), moveButtons - 2);
    const bool roomBelow = region.bottom() + near + whole.height() < lowest;
    const bool roomAbove = region.top() - near - whole.height() > 0;
    const int below = whole.top() - region.bottom(), above = region.top() - whole.bottom();
    const bool beside = (below >= 1 && below <= near) || (above >= 1 && above <= near);
    if (!panel.isEmpty() && (roomBelow || roomAbove) && !beside)
        out << QStringLiteral("the panel at %1 is not beside the region %2").arg(Text(whole), Text(region));
    // On the compact panel its left edge follows the region's, between the pan/zoom
    // buttons' column and the room it needs before the editor's column.
    if (!panel.isEmpty() && gShowW <= 1024) {
        const int left = std::clamp(static_cast<int>(region.left() + 3 * z), 80, gShowW - 760);
        if (std::abs(whole.left() - left) > 3)
            out << QStringLiteral("the panel at %1 does not follow the region %2 to the side")
                       .arg(Text(whole), Text(region));
    }
    for (const auto& [r, name] : panel) {
        if (r.intersects(region))
            out << QStringLiteral("%1 at %2 over the region %3").arg(name, Text(r), Text(region));
        if (!window->rect().contains(r))
            out << QStringLiteral("%1 at %2 off the panel").arg(name, Text(r));
        for (int i = 0; i < 7; ++i) {
            ColorButton* b = window->ZoomButton(i);
            if (b->isVisible() && r.intersects(b->geometry()))
                out << QStringLiteral("%1 at %2 over pan/zoom button %3").arg(name, Text(r)).arg(i);
        }
    }
    return out;
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// The panel follows the view once the view has painted: waits until it stands right, or
// until the view has painted since and what the paint queued has run; bounded far above
// any machine. The view is asked for a paint, as each new frame asks on the panel.
void CheckPanel(DaRoRodava* window, CammerWidget* view, const QString& where)
{
    ++checked;
    Paints paints(view);
    view->update();
    QDeadlineTimer bound(30000);
    QStringList found = PanelFaults(window, view);
    while (!found.isEmpty() && paints.count < 1 && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        found = PanelFaults(window, view);
    }
    if (!found.isEmpty()) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        found = PanelFaults(window, view);
    }
    for (const QString& f : found)
        Fault(where + QStringLiteral(": ") + f);
    const auto panel = PanelWidgets(window, view);
    std::printf("%s: zoom %.3f pan %d,%d region %s panel %s\n", qPrintable(where), window->state.zoom,
                window->state.panX, window->state.panY, qPrintable(Text(DrawnRegion(window, view))),
                qPrintable(panel.isEmpty() ? QString() : Text(panel.first().first)));
}

int ZoomedPanelChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    CameraRig rig({{7, QStringLiteral("HK00000001"), {UniformImage(cv::Size(640, 480), 60)}, true}},
                  [](WizardPara& p) {
                      p.enable_image_adjust = 1;
                      p.is_psw_used = 0;
                  });
    DaRoRodava* window = rig.window;
    window->show();
    QCoreApplication::processEvents();
    std::printf("screen %d x %d\n", gShowW, gShowH);
    CammerWidget* view = window->camera_widget[0];
    const bool wide = gShowW > 1024;

    // The region editor opened from the button bar's "Area Settings", on the template;
    // the zoom-in button tapped once to show all seven buttons, then three times to zoom
    // in three steps; "Change Area" turns to the drawing page.
    window->SlotAdjustArea();
    QCoreApplication::processEvents();
    if (!window->roi_widget->isVisible() || gSource != 0) {
        Fault(QStringLiteral("the region editor did not open on the template"));
        return 1;
    }
    Tap(window->ZoomButton(0), 4);
    if (std::abs(window->state.zoom - 1.728) > 0.01)
        Fault(QStringLiteral("three taps zoomed to %1").arg(window->state.zoom));
    Tap(window->roi_widget->btn_page);

    // Draw Rectangle, and the rectangle dragged open over the middle of the view.
    Tap(window->roi_widget->btn_rect);
    const QPoint from = wide ? QPoint(600, 450) : QPoint(300, 330);
    const QPoint to = wide ? QPoint(1000, 750) : QPoint(500, 480);
    Touch(view, QEvent::MouseButtonPress, from);
    Touch(view, QEvent::MouseMove, from + QPoint(5, 5));
    Touch(view, QEvent::MouseMove, to);
    Touch(view, QEvent::MouseButtonRelease, to);
    QCoreApplication::processEvents();
    if (view->select_roi != 0 || view->edit_roi->roi_count[RegionEdit().edit_stage] != 1) {
        Fault(QStringLiteral("no rectangle was drawn"));
        return 1;
    }
    CheckPanel(window, view, QStringLiteral("zoomed 3 steps, rectangle drawn"));
    const QString pictures = qEnvironmentVariable("MOULD_VIEW_PICTURES");
    if (!pictures.isEmpty())
        window->grab().save(QDir(pictures).filePath(QStringLiteral("editor-zoomed-%1.png").arg(gShowW)));

    // With the region selected: one step out, moved down and left, one step in, back to
    // the origin. The panel follows each time.
    Tap(window->ZoomButton(2));
    CheckPanel(window, view, QStringLiteral("zoomed out one step"));
    Tap(window->ZoomButton(4), 30);
    CheckPanel(window, view, QStringLiteral("moved down"));
    Tap(window->ZoomButton(5), 30);
    CheckPanel(window, view, QStringLiteral("moved left"));
    Tap(window->ZoomButton(0), 2);
    CheckPanel(window, view, QStringLiteral("zoomed in two steps"));
    Tap(window->ZoomButton(1));
    CheckPanel(window, view, QStringLiteral("back to the origin"));
    // Unzoomed, the panel stands below the region, 5 px under it.
    const QRect region = DrawnRegion(window, view);
    const QRect bar = PanelWidgets(window, view).value(0).first;
    if (bar.top() <= region.bottom() || bar.top() > region.bottom() + 10)
        Fault(QStringLiteral("unzoomed, the bar at %1 is not just below the region %2").arg(Text(bar), Text(region)));

    std::printf("checked %d, faults %d\n", checked, faults);
    std::fflush(stdout);
    return faults == 0 ? 0 : 1;
}

}  // namespace

class TestZoomedPanel : public QObject {
    Q_OBJECT
private slots:
    void panelBesideTheZoomedRegion_data();
    void panelBesideTheZoomedRegion();
};

void TestZoomedPanel::panelBesideTheZoomedRegion_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::newRow("compact 1024 x 768") << QSize(1024, 768);
    QTest::newRow("wide 1920 x 1080") << QSize(1920, 1080);
}

void TestZoomedPanel::panelBesideTheZoomedRegion()
{
    QFETCH(QSize, panel);
    const PanelChildRun run = RunAtPanelSize(panel, QString::fromLatin1(kChildArgument));
    QString why;
    QVERIFY2(ChildChecksPassed(run, panel, QStringLiteral("checked 6, faults 0"), &why), qPrintable(why));
}

int main(int argc, char** argv)
{
    TestZoomedPanel test;
    return PanelChildMain(argc, argv, kChildArgument, ZoomedPanelChild, test);
}

#include "test_zoomedpanel.moc"
