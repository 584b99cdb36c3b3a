// Every shown control of the settings screen's pages and of its side screens lies inside
// its screen (and the screen inside the display) and under no other control, on a compact
// 1024x768 display and on a wide 1920x1080 one, in every system function, with every
// control a page can show brought out (factory view, network link on, eight detections).
// The widgets are measured as built and shown, not as the control table places them.
// Every caption, painted label and heading shows whole in the three languages, and no
// painted text lies under a control; a scroll area reaches all of its rows.
// The kit's boxes and the side dialogs (account dialogs, network extras) alike: every
// catalogue text a box can be given shows whole above its buttons. Every number field
// shows the widest value of its range whole, beside its unit, and so every number typed
// into it.
#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "netlink/othernetwidget.h"
#include "settings/connectiontest.h"
#include "settings/customionamewidget.h"
#include "settings/editcavitywidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/iowidget.h"
#include "settings/settingspaint.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "support/accountdialogsrig.h"
#include "support/fieldshows.h"
#include "support/settingsrig.h"
#include "uikit/accountdialogs.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/editip.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/passwordbox.h"
#include "uikit/usermanager.h"
#include "vision/imageglobals.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>

#include <QScopeGuard>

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

// Every fault of a screen is collected, so that one run lists them all.
QStringList problems;

void Expect(bool ok, const QString& problem)
{
    if (!ok)
        problems << problem;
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

// The rows of a scroll area can all be brought into its view: the view and the scroll
// range together cover the content, along both axes.
void CheckScrollReach(QWidget* content, const QString& what)
{
    auto* area = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
    QVERIFY2(area, qPrintable(what));
    const QSize view = area->viewport()->size();
    const QRect rows = content->childrenRect();
    const QSize need(rows.right() + 1, rows.bottom() + 1);
    const int reachX = view.width() + (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                           ? 0
                                           : area->horizontalScrollBar()->maximum());
    const int reachY = view.height() + (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                            ? 0
                                            : area->verticalScrollBar()->maximum());
    QVERIFY2(need.width() <= reachX && need.height() <= reachY,
             qPrintable(QStringLiteral("%1: scrolled rows of %2x%3 px, reachable %4x%5")
                            .arg(what)
                            .arg(need.width())
                            .arg(need.height())
                            .arg(reachX)
                            .arg(reachY)));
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
    for (QWidget* content : scrolled) {
        CheckScrollReach(content, what);
        CheckScreen(content, content->geometry().united(QRect(QPoint(0, 0), content->size())),
                    what + QStringLiteral(" (scrolled rows)"));
    }
}

// Where a text drawn into `rect` lands; it fits when the rect holds it.
QRect TextExtent(const QFont& font, const QRect& rect, int flags, const QString& text)
{
    return QFontMetrics(font).boundingRect(rect, flags, text);
}

QString Where(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// No caption cut, in any control below `screen` that is shown: a check box's text, a
// label's lines (a field's caption, a titled address), a button's caption as painted, and
// every item of a combo in the combo's text field.
void CheckCaptionsWhole(QWidget* screen, const QString& what)
{
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(screen) || w->isWindow())
            continue;
        const QString name = Describe(w);
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const QSize need = box->sizeHint();
            Expect(need.width() <= box->width() && need.height() <= box->height(),
                     (QStringLiteral("%1: %2 needs %3x%4 px, has %5x%6")
                                    .arg(what, name)
                                    .arg(need.width())
                                    .arg(need.height())
                                    .arg(box->width())
                                    .arg(box->height())));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText)
                continue;
            const QRect room = label->contentsRect();
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect need = TextExtent(label->font(), room, flags, label->text());
            Expect(room.contains(need), (QStringLiteral("%1: %2 needs %3, has %4")
                                                          .arg(what, name, Where(need), Where(room))));
        } else if (auto* button = qobject_cast<ColorButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            const QRect need = button->CaptionExtent();
            Expect(button->rect().contains(need), (QStringLiteral("%1: %2 needs %3, has %4")
                                                                   .arg(what, name, Where(need),
                                                                        Where(button->rect()))));
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            const QSize need = radio->sizeHint();
            Expect(need.width() <= radio->width() && need.height() <= radio->height(),
                   QStringLiteral("%1: %2 needs %3x%4 px, has %5x%6")
                       .arg(what, name)
                       .arg(need.width())
                       .arg(need.height())
                       .arg(radio->width())
                       .arg(radio->height()));
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            if (push->text().isEmpty())
                continue;
            const QRect need = TextExtent(push->font(), push->rect(), Qt::AlignCenter, push->text());
            Expect(push->rect().contains(need), QStringLiteral("%1: %2 needs %3, has %4")
                                                     .arg(what, name, Where(need), Where(push->rect())));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                const int need = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
                Expect(need <= field.width(), (QStringLiteral("%1: %2 item \"%3\" needs %4 px, has %5")
                                                               .arg(what, name, combo->itemText(i))
                                                               .arg(need)
                                                               .arg(field.width())));
            }
        }
    }
}

struct PaintedText {
    QRect rect;
    int flags;
    QString text;
    QFont font;
};

// Painted texts show whole inside their boxes and inside the screen, and lie under no
// control shown on it.
void CheckPainted(QWidget* screen, const QList<PaintedText>& texts, const QString& what)
{
    QList<Placed> controls;
    QList<QWidget*> scrolled;
    Collect(screen, screen, controls, scrolled);
    for (const PaintedText& t : texts) {
        if (t.text.isEmpty())
            continue;
        const QRect need = TextExtent(t.font, t.rect, t.flags, t.text);
        Expect(t.rect.contains(need) && screen->rect().contains(need),
                 (QStringLiteral("%1: painted \"%2\" needs %3, has %4")
                                .arg(what, t.text.simplified(), Where(need), Where(t.rect))));
        for (const Placed& c : controls) {
            Expect(!c.rect.intersects(need), (QStringLiteral("%1: painted \"%2\" at %3 lies under %4 at %5")
                                                              .arg(what, t.text.simplified(), Where(need), c.name,
                                                                   Where(c.rect))));
        }
    }
}

// What the settings screen paints over its page, from the list its paintEvent draws.
QList<PaintedText> SettingsTexts(const WizardParaWidget* settings)
{
    QList<PaintedText> texts;
    for (const SettingsPaintItem& item : SettingsPaintList(settings->PaintState())) {
        if (item.kind == SettingsPaintItem::Text)
            texts.push_back({item.rect, item.align, item.text, KitFont(item.pixelSize)});
    }
    return texts;
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Every text the connection test puts beside its button, each also with the mark of a
// test still running.
QStringList ConnectionResults()
{
    QStringList texts;
    for (int bits = 0; bits < 9; ++bits) {
        ConnectionTestResult r;
        r.gatewayFound = bits < 8;
        r.lan = bits & 1;
        r.internet = bits & 2;
        const QString text = ConnectionTestText(r, bits & 4);
        texts << text << text + QLatin1Char('*');
    }
    return texts;
}

// A box's painted text: whole, inside the box and its painted area, under none of the
// box's own buttons and fields.
void CheckBoxText(QWidget* box, const BoxText& t, const QString& text, const QString& what)
{
    if (text.isEmpty())
        return;
    const QRect need = TextExtent(KitFont(t.pixelSize), t.area, t.flags, text);
    Expect(t.area.contains(need) && box->rect().contains(need),
           QStringLiteral("%1: \"%2\" at %3 px needs %4, has %5 in %6")
               .arg(what, text.simplified())
               .arg(t.pixelSize)
               .arg(Where(need), Where(t.area), Where(box->rect())));
    QList<Placed> controls;
    QList<QWidget*> scrolled;
    Collect(box, box, controls, scrolled);
    for (const Placed& c : controls) {
        Expect(!c.rect.intersects(need), QStringLiteral("%1: \"%2\" at %3 lies under %4 at %5")
                                             .arg(what, text.simplified(), Where(need), c.name, Where(c.rect)));
    }
}

// A box or dialog on screen: inside the display, its controls inside it and apart, their
// captions whole.
void CheckDialog(QWidget* dialog, const QString& what)
{
    dialog->show();
    QCoreApplication::processEvents();
    CheckScreen(dialog, QRect(0, 0, gShowW, gShowH), what);
    CheckCaptionsWhole(dialog, what);
}

const char* const kPageButtons[5] = {"btnToCommon", "btnToCamera", "btnToNetwork", "btnToIO", "btnToAdvance"};

}  // namespace

class TestScreenLayout : public QObject {
    Q_OBJECT

private slots:
    void everyControlFits_data();
    void everyControlFits();
    void boxesAndDialogsShowTheirTexts_data();
    void boxesAndDialogsShowTheirTexts();
    void numberFieldsShowWholeValues_data();
    void numberFieldsShowWholeValues();
};

namespace {

void AddLanguageAndLayoutRows()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<int>("language");
    const char* const languages[3] = {"zh-Hans", "en", "zh-Hant"};
    for (int language = 0; language < 3; ++language) {
        for (const QSize display : {QSize(1024, 768), QSize(1920, 1080)})
            QTest::addRow("%dx%d %s", display.width(), display.height(), languages[language]) << display << language;
    }
}

}  // namespace

void TestScreenLayout::everyControlFits_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<int>("systemFunction");
    QTest::addColumn<int>("language");
    // The pages follow the system function; the side screens are built alike in every
    // function and are measured once, the mapping screens in multi-detection, where they
    // are used.
    const QStringList pages = {"common", "camera", "camera simple", "network", "io", "advanced", "record"};
    const QStringList sideScreens = {"cavity names", "camera order", "hardware 1", "hardware 2", "help"};
    const QStringList mappingScreens = {"io mapping", "terminal names"};
    const char* const languages[3] = {"zh-Hans", "en", "zh-Hant"};
    for (int language = 0; language < 3; ++language) {
        for (const QSize display : {QSize(1024, 768), QSize(1920, 1080)}) {
            for (int function = 0; function <= 5; ++function) {
                QStringList screens = pages;
                if (function == 0)
                    screens += sideScreens;
                if (function == 4)
                    screens += mappingScreens;
                for (const QString& screen : screens) {
                    QTest::addRow("%s %dx%d function %d %s", qPrintable(screen), display.width(), display.height(),
                                  function, languages[language])
                        << screen << display << function << language;
                }
            }
        }
    }
}

void TestScreenLayout::everyControlFits()
{
    QFETCH(QString, screen);
    QFETCH(QSize, display);
    QFETCH(int, systemFunction);
    QFETCH(int, language);
    problems.clear();

    SettingsRig rig(display.width(), display.height(), language);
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
    if (page >= 0 || screen == "record" || screen == "camera simple") {
        if (page >= 0) {
            static_cast<ColorButton*>(settings->Control(kPageButtons[page]))->click();
            QCOMPARE(settings->curPage, page);
        } else if (screen == "record") {
            static_cast<ColorButton*>(settings->Control("btnToAdvance"))->click();
            static_cast<ColorButton*>(settings->Control("btnRecord"))->click();
            QCOMPARE(settings->curPage, 5);
        } else {
            static_cast<ColorButton*>(settings->Control("btnToCamera"))->click();
            static_cast<ColorButton*>(settings->Control("btnShowMode"))->click();
            QVERIFY(settings->simpleMode);
        }
        QCoreApplication::processEvents();
        CheckScreen(settings, displayRect, screen);
        CheckCaptionsWhole(settings, screen);
        CheckPainted(settings, SettingsTexts(settings), screen);
        if (screen == "network") {
            for (const QString& result : ConnectionResults()) {
                settings->testResultText = result;
                CheckPainted(settings, SettingsTexts(settings), screen + " with a test result");
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        return;
    }
    if (screen == "io mapping") {
        settings->ioWidget->show();
        QCoreApplication::processEvents();
        CheckScreen(settings->ioWidget, settings->rect(), screen);
        CheckCaptionsWhole(settings->ioWidget, screen);
        const IOWidgetTitle title = IOWidgetTitleGeometry(!settings->Wide(), settings->ioWidget->width());
        CheckPainted(settings->ioWidget,
                     {{title.rect, Qt::AlignCenter, LanStr(499), KitFont(title.pixelSize)}}, screen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        return;
    }
    std::unique_ptr<QWidget> side;
    QList<PaintedText> painted;
    if (screen == "terminal names") {
        side = std::make_unique<CustomIONameWidget>(&main, settings, settings->ioWidget);
    } else if (screen == "cavity names") {
        auto cavities = std::make_unique<EditCavitywidget>(&main, settings);
        cavities->Databaseinit();
        side = std::move(cavities);
    } else if (screen == "camera order") {
        side = std::make_unique<WidgetChangeCamera>(&main, settings);
        const ChangeCameraLayout l = ChangeCameraGeometry(display.width(), display.height());
        for (int i = 0; i < numCamera; ++i)
            painted.push_back({l.caption[i], Qt::AlignLeft | Qt::AlignVCenter, LanStr(395).arg(i + 1),
                               CameraOrderFont(l.captionFontPx)});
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
    CheckCaptionsWhole(side.get(), screen);
    CheckPainted(side.get(), painted, screen);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

void TestScreenLayout::boxesAndDialogsShowTheirTexts_data()
{
    AddLanguageAndLayoutRows();
}

void TestScreenLayout::boxesAndDialogsShowTheirTexts()
{
    QFETCH(QSize, display);
    QFETCH(int, language);
    problems.clear();
    SettingsRig rig(display.width(), display.height(), language);

    // The shared message and yes/no boxes are given texts by every screen: every text of
    // the catalogue in this language must show whole in them.
    gpWarnBox->show();
    gpChooseBox->show();
    QCoreApplication::processEvents();
    for (int entry = 0; entry < 2048; ++entry) {
        const QString& text = LanStr(entry);
        if (text.isEmpty())
            continue;
        gpWarnBox->setText(text);
        CheckBoxText(gpWarnBox, gpWarnBox->MessageText(), text, QStringLiteral("message box, entry %1").arg(entry));
        gpChooseBox->setText(text);
        CheckBoxText(gpChooseBox, gpChooseBox->QuestionText(), text,
                     QStringLiteral("yes/no box, entry %1").arg(entry));
    }
    gpWarnBox->hide();
    gpChooseBox->hide();

    // The named boxes with their own texts and buttons.
    gpLostComWarnBox->setText(LanStr(589));
    for (WarnBox* box : {static_cast<WarnBox*>(gpLostComWarnBox), static_cast<WarnBox*>(gpLostCameraWarnBox),
                         static_cast<WarnBox*>(gpReconnectCameraWarnBox), static_cast<WarnBox*>(gContinuousNgWarnBox),
                         static_cast<WarnBox*>(gpTimingWarnBox)}) {
        const QString what = QString::fromLatin1(box->metaObject()->className());
        CheckDialog(box, what);
        CheckBoxText(box, box->MessageText(), box->text(), what);
        box->hide();
    }
    ChooseCaliNumWidget calibration(nullptr);
    calibration.setText(LanStr(459));
    CheckDialog(&calibration, QStringLiteral("calibration box"));
    CheckBoxText(&calibration, calibration.QuestionText(), calibration.text(), QStringLiteral("calibration box"));
    ModifyTimeWidget clock(nullptr);
    CheckDialog(&clock, QStringLiteral("clock box"));
    CheckDialog(gpPasswordBox, QStringLiteral("password box"));
    gpPasswordBox->hide();

    // The account dialogs, over a fresh account store.
    delete UserManager::instance;
    UserManager::instance = nullptr;
    CreateAccountDialogs();
    const auto dropAccounts = qScopeGuard(DropAccountDialogs);
    for (QDialog* d : std::initializer_list<QDialog*>{adduserdlg, changepsddlg, changeuserdlg, allocatedlg,
                                                     deleteuserdlg}) {
        CheckDialog(d, QString::fromLatin1(d->metaObject()->className()));
        d->hide();
    }

    // The network extras dialog, page by page.
    OtherNetWidget extras(nullptr);
    for (int page = OtherNetWidget::None; page <= OtherNetWidget::PortState; ++page) {
        extras.hideshow(OtherNetWidget::type(page));
        const QString what = QStringLiteral("network extras page %1").arg(page);
        CheckDialog(&extras, what);
        QList<PaintedText> painted;
        for (const OtherNetWidget::PaintedLabel& label : extras.PageLabels())
            painted.push_back({label.rect, Qt::AlignLeft | Qt::AlignVCenter, label.text, KitFont(label.pixelSize)});
        CheckPainted(&extras, painted, what);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

void TestScreenLayout::numberFieldsShowWholeValues_data()
{
    AddLanguageAndLayoutRows();
}

namespace {

// The page (index into kPageButtons) on which a field shows.
int PageOf(WizardParaWidget* settings, QWidget* w)
{
    for (int page = 0; page < 5; ++page) {
        static_cast<ColorButton*>(settings->Control(kPageButtons[page]))->click();
        QCoreApplication::processEvents();
        if (w->isVisible())
            return page;
    }
    return 0;
}

// Every number field of the settings screen in the given function set to the value of its
// range whose text is the widest, then typed on the keypad as far as it takes digits:
// the text shows whole (nothing scrolled out of the field) and the unit stands inside
// the field, right of the last digit.
void CheckNumberFields(QSize display, int language, int function)
{
    SettingsRig rig(display.width(), display.height(), language);
    rig.inForce->system_function = rig.inForce->system_function_set = function;
    rig.inForce->custom_detect_num = 8;
    rig.inForce->factory_param = 1;
    rig.inForce->cnt_net_enable = 1;
    WizardParaWidget* settings = rig.Build();
    rig.Open();
    const QList<EditBox*> boxes = settings->findChildren<EditBox*>();
    QVERIFY(boxes.size() > 20);
    // Each field measured as painted, on its page.
    QList<EditBox*> measured;
    for (const char* pageButton : kPageButtons) {
        static_cast<ColorButton*>(settings->Control(pageButton))->click();
        QCoreApplication::processEvents();
        for (EditBox* box : boxes) {
            if (box->isVisible() && !measured.contains(box))
                measured << box;
        }
    }
    // (The compact Advanced page never shows "Offset".)
    QVERIFY(measured.size() >= boxes.size() - 1);
    for (EditBox* box : measured) {
        static_cast<ColorButton*>(settings->Control(kPageButtons[PageOf(settings, box)]))->click();
        QCoreApplication::processEvents();
        EditParam* field = box->edit();
        const QFontMetrics metrics(field->font());
        qint64 widest = box->Min();
        int widestPx = -1;
        for (qint64 v = box->Min(); v <= box->Max(); ++v) {
            const int px = metrics.horizontalAdvance(box->DisplayText(v));
            if (px > widestPx) {
                widest = v;
                widestPx = px;
            }
        }
        box->setValue(int(widest));
        const QString label = Describe(box->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
        const QString cut = FieldTextCut(field, QStringLiteral("function %1, %2").arg(function).arg(label));
        Expect(cut.isEmpty(), cut);
        // Typed on the keypad: each digit repeated as long as the field takes it, every
        // digit shown. An entry takes one digit more than the widest value of the range.
        const qint64 widestMagnitude = std::max(std::abs(qint64(box->Min())), std::abs(qint64(box->Max())));
        const int most = int(QString::number(widestMagnitude).size()) + 1;
        for (int digit = 0; digit <= 9; ++digit) {
            box->BeginEntry();
            for (int i = 0; i < most + 2; ++i)
                box->TypeDigit(digit);
            const QString typed = field->text();
            const QString what = QStringLiteral("function %1, %2 typing %3s").arg(function).arg(label).arg(digit);
            const int digits = int(typed.count(QRegularExpression(QStringLiteral("[0-9]"))));
            Expect(digit == 0 || digits == most,
                   QStringLiteral("%1: shows \"%2\", %3 digits taken, not %4").arg(what, typed).arg(digits).arg(most));
            const QString typedCut = FieldTextCut(field, what);
            Expect(typedCut.isEmpty(), typedCut);
            box->CheckRange();
        }
    }
}

}  // namespace

void TestScreenLayout::numberFieldsShowWholeValues()
{
    QFETCH(QSize, display);
    QFETCH(int, language);
    problems.clear();
    // The pages hold other fields in the multi-detection function.
    CheckNumberFields(display, language, 0);
    CheckNumberFields(display, language, 4);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestScreenLayout)
#include "test_screenlayout.moc"
