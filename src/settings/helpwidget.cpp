/*
 * Shows a folder of help pictures on a full-size screen with four buttons. The constructor lists
 * the page files once, for the language then set; afterwards the slots compute a new gHelpC with
 * the page functions and call update(), and paintEvent reads gHelpC back and draws that page.
 * gHelpC is global and outlives the widget, so it can lie beyond the present list and is bounded
 * before it is used.
 */
#include "settings/helpwidget.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "uikit/colorbutton.h"
#include "vision/imageglobals.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>

#include <glog/logging.h>

int gHelpC = 0;

QString HelpFolder(int lan)
{
    return lan == 0 ? QStringLiteral("./help/") : QStringLiteral("./help-en/");
}

QStringList HelpPageFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable, QDir::Name);
    QStringList pages;
    for (const QString& name : names) {
        // Accepted pages alone count towards the limit, so a file without a picture uses up no
        // place.
        if (pages.size() >= kHelpMaxPages)
            break;
        // entryList gives bare names, so the folder has to end in "/", as HelpFolder returns it.
        const QString path = folder + name;
        if (QImageReader(path).canRead())
            pages << path;
        else
            LOG(WARNING) << "help page " << path.toStdString() << " holds no picture";
    }
    return pages;
}

int NextHelpPage(int page, int count)
{
    if (count <= 0)
        return 0;
    // Bounding first lets a stale number wrap too: page 9 of 3 shows as 2, so the next is (2 + 1)
    // % 3 = 0.
    return (HelpPageShown(page, count) + 1) % count;
}

int LastHelpPage(int page, int count)
{
    if (count <= 0)
        return 0;
    const int previous = HelpPageShown(page, count) - 1;
    return previous < 0 ? count - 1 : previous;
}

int AlarmHelpPage(int count)
{
    return HelpPageShown(kHelpAlarmPage, count);
}

int HelpPageShown(int page, int count)
{
    if (count <= 0 || page < 0)
        return 0;
    return page < count ? page : count - 1;
}

HelpWidget::HelpWidget(QWidget* parent) : QWidget(parent)
{
    setGeometry(0, 0, gShowW, gShowH);
    const bool small = gShowW <= 1024;
    const int w = small ? 80 : 150;
    const int h = small ? 30 : 60;
    struct ButtonPlace {
        int entry;
        int x;
        int wideX;
        void (HelpWidget::*slot)();
    };
    const ButtonPlace places[4] = {
        {339, 10, 10, &HelpWidget::SlotLast},
        {340, 95, 165, &HelpWidget::SlotNext},
        {146, 180, 320, &HelpWidget::SlotAlarm},
        {58, 265, 475, &HelpWidget::SlotReturn},
    };
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new ColorButton(LanStr(places[i].entry), this, 3);
        buttons[i]->setGeometry(small ? places[i].x : places[i].wideX, 5, w, h);
        connect(buttons[i], &QPushButton::clicked, this, places[i].slot);
    }
    pages = HelpPageFiles(HelpFolder(gLan));
    if (pages.isEmpty())
        LOG(WARNING) << "no help pages in " << HelpFolder(gLan).toStdString();
}

void HelpWidget::SlotReturn()
{
    hide();
}

void HelpWidget::SlotNext()
{
    gHelpC = NextHelpPage(gHelpC, PageCount());
    update();
}

void HelpWidget::SlotLast()
{
    gHelpC = LastHelpPage(gHelpC, PageCount());
    update();
}

void HelpWidget::SlotAlarm()
{
    gHelpC = AlarmHelpPage(PageCount());
    update();
}

void HelpWidget::showEvent(QShowEvent* event)
{
    raise();
    QWidget::showEvent(event);
}

const QPixmap& HelpWidget::Picture(int page)
{
    // One loaded page is kept, so repainting it does not read the file again; asking for another
    // page replaces it.
    if (page != cachedPage) {
        cachedPage = page;
        cached = page >= 0 && page < pages.size() ? QPixmap(pages.at(page)) : QPixmap();
    }
    return cached;
}

void HelpWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!pages.isEmpty())
        p.drawPixmap(0, 0, Picture(HelpPageShown(gHelpC, PageCount())));
    const bool small = gShowW <= 1024;
    // Painted after the picture so that the strip covers it; it ends just past the last button, at
    // 355 against 265 + 80 = 345 on a small screen.
    p.fillRect(QRect(0, 0, small ? 355 : 630, small ? 40 : 70), Qt::gray);
}
