// The seven pan/zoom buttons stand wholly on the panel, apart from one another, each at
// least 50 x 50 px, under no other control of the main window: on the main screen with one
// camera shown, and in the region editor over the template, clear of its size-marker
// legend, with the editor's column on either side, zoomed in by taps on the zoom-in button
// as an operator zooms. Each panel size runs in a child process of its own, whose
// offscreen screen has that size.
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/liveview.h"
#include "core/cycleglobals.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/indexbutton.h"
#include "cycle/iostatus.h"
#include "support/camerarig.h"
#include "support/panelchild.h"
#include "support/simcameras.h"
#include "uikit/colorbutton.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kChildArgument[] = "--zoom-child";

int faults = 0;
int checked = 0;

QString Text(QRect r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void Fault(const QString& what)
{
    std::printf("fault: %s\n", qPrintable(what));
    ++faults;
}

// The shown controls of `area` below the window, in window coordinates: the widgets that
// take a touch (buttons, combos, fields), each measured whole.
QList<QPair<QRect, QString>> ShownControls(DaRoRodava* window, QWidget* area)
{
    QList<QPair<QRect, QString>> out;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)))
            continue;
        out.push_back({QRect(w->mapTo(window, QPoint(0, 0)), w->size()),
                       QString::fromLatin1(w->metaObject()->className())});
    }
    return out;
}

// The seven buttons shown, each checked against the screen, the others and what must
// stay in sight beside them.
void CheckButtons(DaRoRodava* window, const QList<QPair<QRect, QString>>& others, const QString& where)
{
    const QRect screen(0, 0, gShowW, gShowH);
    for (int i = 0; i < 7; ++i) {
        ColorButton* b = window->ZoomButton(i);
        const QRect r = b->geometry();
        ++checked;
        if (!b->isVisible())
            Fault(QStringLiteral("%1: button %2 hidden").arg(where).arg(i));
        if (!screen.contains(r))
            Fault(QStringLiteral("%1: button %2 at %3 leaves the screen").arg(where).arg(i).arg(Text(r)));
        if (r.width() < 50 || r.height() < 50)
            Fault(QStringLiteral("%1: button %2 at %3 is smaller than 50 x 50").arg(where).arg(i).arg(Text(r)));
        for (int j = i + 1; j < 7; ++j) {
            if (r.intersects(window->ZoomButton(j)->geometry()))
                Fault(QStringLiteral("%1: buttons %2 and %3 overlap").arg(where).arg(i).arg(j));
        }
        for (const auto& [other, name] : others) {
            if (r.intersects(other))
                Fault(QStringLiteral("%1: button %2 at %3 covers %4 at %5")
                          .arg(where)
                          .arg(i)
                          .arg(Text(r), name, Text(other)));
        }
    }
}

// The window's strip and bar where they show.
QList<QPair<QRect, QString>> Strips(DaRoRodava* window)
{
    QList<QPair<QRect, QString>> out;
    if (window->io_status->isVisible())
        out.push_back({window->io_status->geometry(), QStringLiteral("I/O strip")});
    if (window->index_button->isVisible())
        out.push_back({window->index_button->geometry(), QStringLiteral("button bar")});
    return out;
}

void ZoomInByTaps(DaRoRodava* window, int taps)
{
    for (int k = 0; k < taps; ++k)
        QTest::mouseClick(window->ZoomButton(0), Qt::LeftButton);
}

int ZoomChild(int argc, char** argv)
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

    // The main screen: the one camera full screen, the zoom-in button tapped four times.
    ZoomInByTaps(window, 4);
    if (window->state.zoom <= 1)
        Fault(QStringLiteral("main screen: the taps did not zoom"));
    CheckButtons(window, Strips(window), QStringLiteral("main screen"));

    // The region editor over the template, its column on the right, then on the left.
    window->roi_widget->Reset(false);
    QCoreApplication::processEvents();
    if (gSource != 0)
        Fault(QStringLiteral("the region editor opened without the template"));
    ZoomInByTaps(window, 6);
    CammerWidget* view = window->camera_widget[0];
    for (const bool left : {false, true}) {
        if (left)
            window->roi_widget->SlotShowHide();
        QCoreApplication::processEvents();
        window->MShowHide(2);
        QList<QPair<QRect, QString>> others = Strips(window) + ShownControls(window, window->roi_widget);
        const QRect legend = LegendArea(gShowW, OnScreenSize(view)).translated(view->mapTo(window, QPoint(0, 0)));
        // The legend itself lies whole on the panel, where its two texts can be read.
        if (!window->rect().contains(legend))
            Fault(QStringLiteral("the legend %1,%2 %3x%4 runs off the panel")
                      .arg(legend.x())
                      .arg(legend.y())
                      .arg(legend.width())
                      .arg(legend.height()));
        others.push_back({legend, QStringLiteral("legend")});
        CheckButtons(window, others,
                     left ? QStringLiteral("region editor, column on the left")
                          : QStringLiteral("region editor, column on the right"));
    }
    std::printf("checked %d, faults %d\n", checked, faults);
    std::fflush(stdout);
    return faults == 0 ? 0 : 1;
}

}  // namespace

class TestZoomRoom : public QObject {
    Q_OBJECT
private slots:
    void zoomButtonsOnThePanel_data();
    void zoomButtonsOnThePanel();
};

void TestZoomRoom::zoomButtonsOnThePanel_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::newRow("compact 1024 x 768") << QSize(1024, 768);
    QTest::newRow("wide 1920 x 1080") << QSize(1920, 1080);
}

void TestZoomRoom::zoomButtonsOnThePanel()
{
    QFETCH(QSize, panel);
    const PanelChildRun run = RunAtPanelSize(panel, QString::fromLatin1(kChildArgument));
    QString why;
    // Seven buttons in each of the three places.
    QVERIFY2(ChildChecksPassed(run, panel, QStringLiteral("checked 21, faults 0"), &why), qPrintable(why));
}

int main(int argc, char** argv)
{
    TestZoomRoom test;
    return PanelChildMain(argc, argv, kChildArgument, ZoomChild, test);
}

#include "test_zoomroom.moc"
