// Every shown control of the settings screen's pages and of its side screens lies inside
// its screen (and the screen inside the display) and under no other control, on a compact
// 1024x768 display and on a wide 1920x1080 one, in every system function, with every
// control a page can show brought out (factory view, network link on, eight detections).
// The widgets are measured as built and shown, not as the control table places them.
// The Common page's English captions must also show whole.
#include "camera/cameraglobals.h"
#include "core/wizardpara.h"
#include "settings/customionamewidget.h"
#include "settings/editcavitywidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/iowidget.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "support/settingsrig.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/editip.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace {

// A control is measured whole: its own children (a combo's parts, a field's unit) are
// its own business. A scroll area's rows are measured inside the area's content.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const EditIP*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QLabel*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

struct Placed {
    QWidget* widget;
    QRect rect;  // in the coordinates of the area it must lie in
    QString name;
};

QString Describe(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(w->metaObject()->className()), text.simplified());
}

// The shown controls below `area`, in area coordinates; the contents of scroll areas
// are measured separately into `scrolled`.
void Collect(QWidget* area, QWidget* w, QList<Placed>& out, QList<QWidget*>& scrolled)
{
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isHidden() || c->isWindow())
            continue;
        if (auto* scroll = qobject_cast<QScrollArea*>(c)) {
            out.push_back({c, QRect(c->mapTo(area, QPoint(0, 0)), c->size()), QStringLiteral("scroll area")});
            if (scroll->widget())
                scrolled << scroll->widget();
            continue;
        }
        if (IsControl(c))
            out.push_back({c, QRect(c->mapTo(area, QPoint(0, 0)), c->size()), Describe(c)});
        else
            Collect(area, c, out, scrolled);
    }
}

// Checks one screen: inside `bounds` (its parent's area), every control inside it, no
// two overlapping; then the same for the content of each scroll area.
void CheckScreen(QWidget* screen, const QRect& bounds, const QString& what)
{
    QVERIFY2(bounds.contains(screen->geometry()),
             qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 leaves %6x%7")
                            .arg(what)
                            .arg(screen->x())
                            .arg(screen->y())
                            .arg(screen->width())
                            .arg(screen->height())
                            .arg(bounds.width())
                            .arg(bounds.height())));
    // Where the layouts put their widgets, as the first paint would find them.
    for (QLayout* layout : screen->findChildren<QLayout*>())
        layout->activate();
    QList<Placed> controls;
    QList<QWidget*> scrolled;
    Collect(screen, screen, controls, scrolled);
    QVERIFY2(!controls.isEmpty(), qPrintable(what));
    const QRect inside = screen->rect();
    for (const Placed& c : controls) {
        QVERIFY2(inside.contains(c.rect),
                 qPrintable(QStringLiteral("%1: %2 at %3,%4 %5x%6 lies outside %7x%8")
                                .arg(what, c.name)
                                .arg(c.rect.x())
                                .arg(c.rect.y())
                                .arg(c.rect.width())
                                .arg(c.rect.height())
                                .arg(inside.width())
                                .arg(inside.height())));
    }
    for (int i = 0; i < controls.size(); ++i) {
        for (int j = i + 1; j < controls.size(); ++j) {
            QVERIFY2(!controls[i].rect.intersects(controls[j].rect),
                     qPrintable(QStringLiteral("%1: %2 at %3,%4 and %5 at %6,%7 overlap")
                                    .arg(what, controls[i].name)
                                    .arg(controls[i].rect.x())
                                    .arg(controls[i].rect.y())
                                    .arg(controls[j].name)
                                    .arg(controls[j].rect.x())
                                    .arg(controls[j].rect.y())));
        }
    }
    for (QWidget* content : scrolled)
        CheckScreen(content, content->geometry().united(QRect(QPoint(0, 0), content->size())),
                    what + QStringLiteral(" (scrolled rows)"));
}

// No caption cut: a check box's or a field's label text, a button's caption.
void CheckCaptionsWhole(QWidget* screen, const QString& what)
{
    QList<Placed> controls;
    QList<QWidget*> scrolled;
    Collect(screen, screen, controls, scrolled);
    for (const Placed& c : controls) {
        int needed = 0;
        if (auto* box = qobject_cast<QCheckBox*>(c.widget))
            needed = box->sizeHint().width();
        else if (auto* label = qobject_cast<QLabel*>(c.widget))
            needed = label->fontMetrics().horizontalAdvance(label->text());
        else if (auto* button = qobject_cast<ColorButton*>(c.widget)) {
            QFont font(QStringLiteral("wqy-microhei"));
            font.setPixelSize(button->captionPixelSize());
            needed = QFontMetrics(font).horizontalAdvance(button->text());
        }
        QVERIFY2(needed <= c.rect.width(),
                 qPrintable(QStringLiteral("%1: %2 needs %3 px, has %4")
                                .arg(what, c.name)
                                .arg(needed)
                                .arg(c.rect.width())));
    }
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

const char* const kPageButtons[5] = {"btnToCommon", "btnToCamera", "btnToNetwork", "btnToIO", "btnToAdvance"};

}  // namespace

class TestScreenLayout : public QObject {
    Q_OBJECT

private slots:
    void everyControlFits_data();
    void everyControlFits();
};

void TestScreenLayout::everyControlFits_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<int>("systemFunction");
    // The pages follow the system function; the side screens are built alike in every
    // function and are measured in multi-detection, where the mapping screens are used.
    const QStringList pages = {"common", "camera", "network", "io", "advanced", "record"};
    const QStringList sideScreens = {"io mapping",   "terminal names", "cavity names", "camera order",
                                     "hardware 1",   "hardware 2",     "help"};
    for (const QSize display : {QSize(1024, 768), QSize(1920, 1080)}) {
        for (int function = 0; function <= 5; ++function) {
            for (const QString& screen : function == 4 ? pages + sideScreens : pages) {
                QTest::addRow("%s %dx%d function %d", qPrintable(screen), display.width(), display.height(), function)
                    << screen << display << function;
            }
        }
    }
}

void TestScreenLayout::everyControlFits()
{
    QFETCH(QString, screen);
    QFETCH(QSize, display);
    QFETCH(int, systemFunction);

    SettingsRig rig(display.width(), display.height(), 1);
    rig.inForce->system_function = rig.inForce->system_function_set = systemFunction;
    rig.inForce->custom_detect_num = 8;
    rig.inForce->factory_param = 1;
    rig.inForce->cnt_net_enable = 1;
    rig.inForce->enable_display_detail = 0;
    numCamera = 8;
    // The hardware display's two pages, as long as the delivered ones.
    QByteArray conf = "Hardware\n";
    for (int i = 0; i < 13; ++i)
        conf += QByteArray("Item_") + QByteArray::number(i) + "\tValue of item " + QByteArray::number(i) + "\n";
    WriteText(QStringLiteral("conf.txt"), conf + "Count\t0\n");
    WriteText(QStringLiteral("confnext.txt"), conf);

    WizardParaWidget* settings = rig.Build();
    rig.Open();
    const QRect displayRect(QPoint(0, 0), display);
    // The main window the side screens belong to.
    QWidget main;
    main.setGeometry(displayRect);

    const int page = QStringList{"common", "camera", "network", "io", "advanced"}.indexOf(screen);
    if (page >= 0) {
        static_cast<ColorButton*>(settings->Control(kPageButtons[page]))->click();
        QCOMPARE(settings->curPage, page);
        QCoreApplication::processEvents();
        CheckScreen(settings, displayRect, screen);
        if (page == 0)
            CheckCaptionsWhole(settings, screen);
        return;
    }
    if (screen == "record") {
        static_cast<ColorButton*>(settings->Control("btnToAdvance"))->click();
        static_cast<ColorButton*>(settings->Control("btnRecord"))->click();
        QCOMPARE(settings->curPage, 5);
        QCoreApplication::processEvents();
        CheckScreen(settings, displayRect, screen);
        return;
    }
    if (screen == "io mapping") {
        settings->ioWidget->show();
        QCoreApplication::processEvents();
        CheckScreen(settings->ioWidget, settings->rect(), screen);
        return;
    }
    std::unique_ptr<QWidget> side;
    if (screen == "terminal names") {
        side = std::make_unique<CustomIONameWidget>(&main, settings, settings->ioWidget);
    } else if (screen == "cavity names") {
        auto cavities = std::make_unique<EditCavitywidget>(&main, settings);
        cavities->Databaseinit();
        side = std::move(cavities);
    } else if (screen == "camera order") {
        side = std::make_unique<WidgetChangeCamera>(&main, settings);
    } else if (screen.startsWith("hardware")) {
        auto hardware = std::make_unique<HardwareConfigurationWidget>(&main, settings);
        if (screen == "hardware 2")
            hardware->NextPageButton(1)->click();
        side = std::move(hardware);
    } else if (screen == "help") {
        side = std::make_unique<HelpWidget>(&main);
    }
    QVERIFY(side);
    side->show();
    QCoreApplication::processEvents();
    CheckScreen(side.get(), displayRect, screen);
}

QTEST_MAIN(TestScreenLayout)
#include "test_screenlayout.moc"
