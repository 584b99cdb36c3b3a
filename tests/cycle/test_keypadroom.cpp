// A keypad never covers the field it types into. Every Edit of the program, as the main
// window builds its screens (and the dialogs made only when opened), is tapped on a
// compact and on a wide panel; wherever its container has room above, below, left or
// right of the field's visible rectangle, the keypad must open clear of it. Each panel
// size runs in a child process of its own, whose offscreen screen has that size.
#include "camera/cameraglobals.h"
#include "vision/imageglobals.h"
#include "cycle/darorodava.h"
#include "records/saveimagesettingdailog.h"
#include "support/camerarig.h"
#include "support/panelchild.h"
#include "support/simcameras.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/numberinput.h"
#include "uikit/typedecho.h"
#include "uikit/windowseam.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kChildArgument[] = "--keypad-child";

// The field's widget path, for the report.
QString PathOf(const QWidget* w)
{
    QStringList names;
    for (; w; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->objectName());
    return names.join('/');
}

// Lays the widget out as showing its screen would, from the top-level widget down.
void LayOut(QWidget* w)
{
    QList<QWidget*> chain;
    for (; w; w = w->parentWidget())
        chain.prepend(w);
    for (QWidget* link : chain) {
        if (link->layout())
            link->layout()->activate();
    }
}

// Whether a keypad of this size fits the container beside the field without covering it.
bool RoomBeside(QRect field, QSize keypad, QSize container)
{
    if (keypad.width() > container.width() || keypad.height() > container.height())
        return false;
    return field.top() >= keypad.height() || container.height() - (field.bottom() + 1) >= keypad.height() ||
           field.left() >= keypad.width() || container.width() - (field.right() + 1) >= keypad.width();
}

QString Text(QRect r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

int KeypadChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    CameraRig rig({{7, QStringLiteral("HK00000001"), {UniformImage(cv::Size(640, 480), 60)}, true}});
    // Dialogs the main window makes only when they are opened.
    SaveImageSettingDailog storage(rig.window);
    std::printf("screen %d x %d\n", gShowW, gShowH);

    int checked = 0;
    int covered = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* edit = qobject_cast<Edit*>(w);
        if (!edit)
            continue;
        LayOut(edit);
        QWidget* container = edit->KeypadContainer();
        const QRect field = container ? edit->VisibleRectIn(container) : QRect();
        if (field.isEmpty())
            continue;  // scrolled out of sight or never laid out: nothing to tap
        QWidget* keypad = (edit->flags() & Edit::TakesText) ? static_cast<QWidget*>(gpNumCharPad) : gpNumPad;
        KitWindow::SetCurEdit(edit);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), edit->mapToGlobal(QPointF(1, 1)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &release);
        ++checked;
        const QRect at = keypad->geometry();
        const bool room = RoomBeside(field, keypad->size(), container->size());
        if (keypad->parentWidget() != container) {
            std::printf("not in its container: %s\n", qPrintable(PathOf(edit)));
            ++covered;
        } else if (room && at.intersects(field)) {
            std::printf("covered: %s field %s keypad %s in %d x %d\n", qPrintable(PathOf(edit)),
                        qPrintable(Text(field)), qPrintable(Text(at)), container->width(), container->height());
            ++covered;
        } else if (!room) {
            std::printf("no room: %s field %s in %d x %d\n", qPrintable(PathOf(edit)), qPrintable(Text(field)),
                        container->width(), container->height());
            // Over its field, the keypad shows what is typed.
            const TypedEcho* echo = (edit->flags() & Edit::TakesText) ? gpNumCharPad->Echo() : gpNumPad->Echo();
            if (at.intersects(field) && (echo->isHidden() || echo->text() != edit->displayText())) {
                std::printf("covered: %s without the typed value\n", qPrintable(PathOf(edit)));
                ++covered;
            }
        }
        keypad->hide();
        KitWindow::SetCurEdit(nullptr);
    }
    std::printf("checked %d, covered %d\n", checked, covered);
    std::fflush(stdout);
    return covered == 0 ? 0 : 1;
}

}  // namespace

class TestKeypadRoom : public QObject {
    Q_OBJECT
private slots:
    void everyEditKeepsItsFieldInSight_data();
    void everyEditKeepsItsFieldInSight();
};

void TestKeypadRoom::everyEditKeepsItsFieldInSight_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::newRow("compact 1024 x 768") << QSize(1024, 768);
    QTest::newRow("wide 1920 x 1080") << QSize(1920, 1080);
}

void TestKeypadRoom::everyEditKeepsItsFieldInSight()
{
    QFETCH(QSize, panel);
    const PanelChildRun run = RunAtPanelSize(panel, QString::fromLatin1(kChildArgument));
    const QString& output = run.output;
    const QStringList lines = output.split('\n');
    qInfo().noquote() << lines.filter(QStringLiteral("no room")).join('\n');
    const QStringList faults = lines.filter(QStringLiteral("covered: ")) + lines.filter(QStringLiteral("not in its"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY2(run.passed, qPrintable(output));
    static const QRegularExpression summary(QStringLiteral("checked (\\d+), covered 0"));
    const QRegularExpressionMatch m = summary.match(output);
    QVERIFY2(m.hasMatch(), qPrintable(output));
    // The settings screen alone has dozens of fields; a build that made none is a fault.
    QVERIFY2(m.captured(1).toInt() > 40, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("screen %1 x %2").arg(panel.width()).arg(panel.height())),
             qPrintable(output));
}

int main(int argc, char** argv)
{
    TestKeypadRoom test;
    return PanelChildMain(argc, argv, kChildArgument, KeypadChild, test);
}

#include "test_keypadroom.moc"
