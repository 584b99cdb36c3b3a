/*
 * Displays the hardware description as up to two pages laid over each other in one widget. The
 * constructor reads both files and builds the pages through BuildPage(), which hands back their
 * buttons, count label and grid through pointers. slotNextpage() switches between the pages by
 * showing one and hiding the other, with pageShown recording which is up. Page 1's camera count is
 * left blank when built and filled in at each show.
 */
#include "settings/hardwareconfigurationwidget.h"

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "settings/hardwareconfiguration.h"
#include "settings/wizardparawidget.h"
#include "uikit/colorbutton.h"
#include "vision/imageglobals.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kWidth = 1500;
constexpr int kHeight = 800;

// On a display up to 1024 pixels wide the screen keeps a margin of the display and its
// texts, buttons and page margins shrink with it.
bool SmallDisplay()
{
    return gShowW <= 1024;
}

// Centred on the display. At 1024 by 768 the size is 984 by 728 and the corner lies at 20, 20,
// leaving 20 pixels on every side; on a wider display the size is fixed at 1500 by 800.
QRect ScreenRect()
{
    const int w = SmallDisplay() ? std::min(kWidth, gShowW - 40) : kWidth;
    const int h = SmallDisplay() ? std::min(kHeight, gShowH - 40) : kHeight;
    return QRect(gShowW / 2 - w / 2, gShowH / 2 - h / 2, w, h);
}

QLabel* EntryLabel(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(SmallDisplay() ? 18 : 30);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

ColorButton* PageButton(int entry, QWidget* parent)
{
    auto* button = new ColorButton(LanStr(entry), parent, 3);
    button->setFixedSize(SmallDisplay() ? QSize(120, 40) : QSize(150, 50));
    return button;
}

}  // namespace

HardwareConfigurationWidget::HardwareConfigurationWidget(QWidget* mainWindow, WizardParaWidget* settingsScreen)
    : QWidget(mainWindow, Qt::CustomizeWindowHint), settings(settingsScreen)
{
    setGeometry(ScreenRect());

    QList<QPair<QString, QString>> entries;
    loadConfiguration(entries);
    // A file that did not open leaves the entries empty, and the page then holds just its buttons.
    page1 = BuildPage(entries, 10, 3, &confirmButton1, &nextButton1, &countLabel1, &grid1);
    // Hidden until a second page with entries turns up, so the button does not lead to an empty
    // page.
    nextButton1->hide();

    QList<QPair<QString, QString>> nextEntries;
    if (loadConfigurationnext(nextEntries)) {
        page2 = BuildPage(nextEntries, 6, 2, &confirmButton2, &nextButton2, &countLabel2, &grid2);
        // Needs an explicit hide: a child that was not hidden appears together with its parent and
        // would cover page 1.
        page2->hide();
        if (!nextEntries.isEmpty())
            nextButton1->show();
    }
}

// The count pointer is written only when an entry has the count key, so the caller's null stands
// for a page without one. The next button starts at nextColumn and spans two columns, as the
// confirm button does from column 0.
QWidget* HardwareConfigurationWidget::BuildPage(const QList<QPair<QString, QString>>& entries, int spacing,
                                                int nextColumn, ColorButton** confirm, ColorButton** next,
                                                QLabel** count, QGridLayout** grid)
{
    auto* page = new QWidget(this);
    page->setGeometry(rect());
    auto* layout = new QGridLayout(page);
    const int margin = SmallDisplay() ? 20 : 50;
    layout->setContentsMargins(margin, margin, margin, margin);
    int row = 0;
    int lineHeight = 0;
    for (const auto& entry : entries) {
        const QColor colour = IsConfigurationHeading(entry) ? Qt::cyan : Qt::yellow;
        // The comparison is exact and case-sensitive, and is made after parsing has turned
        // underscores into blanks.
        const bool isCount = entry.first == QLatin1String(kConfigurationCountKey);
        QLabel* key = EntryLabel(entry.first, colour, page);
        layout->addWidget(key, row, 0);
        QLabel* value = EntryLabel(isCount ? QString() : entry.second, colour, page);
        layout->addWidget(value, row, 1);
        if (isCount)
            *count = value;
        // A row is never lower than its text; the grid's spacing gives way first.
        lineHeight = key->fontMetrics().height();
        key->setMinimumHeight(lineHeight);
        value->setMinimumHeight(lineHeight);
        ++row;
    }
    *confirm = PageButton(121, page);
    *next = PageButton(569, page);
    // Height left for gaps once margins, text rows and the button are taken off. With a height of
    // 800, margins of 50, a 50 pixel button and 15 rows of 40, room is 50 and the spacing 50 / 15
    // = 3. With 12 such rows it is 170 / 12 = 14, limited to the spacing asked for. A negative
    // room gives 0, and a page without rows skips the division.
    const int room = height() - 2 * margin - row * lineHeight - (*confirm)->height();
    layout->setSpacing(row > 0 ? std::clamp(room / row, 0, spacing) : spacing);
    layout->addWidget(*confirm, row, 0, 1, 2, Qt::AlignBottom | Qt::AlignHCenter);
    layout->addWidget(*next, row, nextColumn, 1, 2, Qt::AlignBottom | Qt::AlignHCenter);
    connect(*confirm, &QPushButton::clicked, this, &HardwareConfigurationWidget::slotConfirm);
    connect(*next, &QPushButton::clicked, this, &HardwareConfigurationWidget::slotNextpage);
    *grid = layout;
    return page;
}

void HardwareConfigurationWidget::loadConfiguration(QList<QPair<QString, QString>>& list)
{
    ReadConfigurationFile(QLatin1String(kConfigurationFile), list);
}

bool HardwareConfigurationWidget::loadConfigurationnext(QList<QPair<QString, QString>>& list)
{
    return ReadConfigurationFile(QLatin1String(kConfigurationNextFile), list);
}

// Both pages' next buttons come here, so the one on page 2 leads back to page 1. Without a second
// page the else branch simply keeps page 1 up.
void HardwareConfigurationWidget::slotNextpage()
{
    if (pageShown == 1 && page2) {
        page2->show();
        page1->hide();
        pageShown = 2;
    } else {
        page1->show();
        if (page2)
            page2->hide();
        pageShown = 1;
    }
}

// The page in view is not reset, so the next opening shows the page that was left. Without a
// settings screen to return to, the widget just hides.
void HardwareConfigurationWidget::slotConfirm()
{
    if (settings) {
        settings->ReturnFromSideScreen(this);
        return;
    }
    hide();
}

void HardwareConfigurationWidget::showEvent(QShowEvent* event)
{
    // The label is null when page 1 has no count entry. Reading the globals here, not when the
    // page is built, keeps the number current at each opening.
    if (countLabel1)
        countLabel1->setText(ConfigurationCameraCount(gCameraID, numCamera));
    raise();
    QWidget::showEvent(event);
}

void HardwareConfigurationWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Painted on this widget behind the pages, scaled to its full rectangle.
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
}
