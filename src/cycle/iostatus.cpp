/*
 * Collects settings, I/O states and window state into a StripInputs at each paint, lets
 * LayOutStrip turn them into positions and texts, and draws the result. No shown value is kept
 * between paints, so a change appears only with the next repaint. The press handler therefore asks
 * for one after setting the login level to 0.
 */
#include "cycle/iostatus.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "core/appclock.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/iostriplayout.h"
#include "records/copy2movedisk.h"
#include "uikit/windowseam.h"
#include "vision/imageglobals.h"

IOStatusWidget::IOStatusWidget(DaRoRodava* parent)
    : QWidget(parent), window(parent), disk_icon(QStringLiteral("./images/disk.png"))
{
    const int h = StripHeight(gShowW);
    setGeometry(0, gShowH - h, gShowW, h);
}

void IOStatusWidget::mousePressEvent(QMouseEvent* event)
{
    KitWindow::SetLoginLevel(0);
    update();
    event->accept();
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    static const WizardPara defaults;
    const WizardPara& p = gpWPara ? *gpWPara : defaults;
    StripInputs in;
    in.showW = gShowW;
    // Without an I/O object each lamp reads as off. IOState takes 1 for outputs and 0 for inputs.
    in.state = [](bool output, int index) { return gpControlIO && gpControlIO->IOState(output ? 1 : 0, index); };
    in.names = gaName;
    in.loginLevel = KitWindow::LoginLevel();
    // Without a window the cycle time stays 0 and no parameter group is drawn.
    if (window) {
        in.cycleTenths = window->state.cycleTenths;
        if (window->parameter_groups)
            in.groups = window->parameter_groups();
    }
    in.diskMounted = !Copy2MoveDisk::getInstance()->mountPath().isEmpty();
    in.now = AppNow();
    const StripPicture pic = LayOutStrip(p, in);

    QPainter painter(this);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(pic.nameFont);
    painter.setFont(font);
    painter.setPen(QColor(0, 255, 255));
    for (const StripPicture::Lamp& lamp : pic.lamps) {
        // Picture 1 is for on, 0 for off; if it is null, the name is still drawn.
        if (const QPixmap* image = gpPixmapOUT[lamp.on ? 1 : 0])
            painter.drawPixmap(lamp.lamp, *image);
        painter.drawText(lamp.nameBox, Qt::AlignCenter, lamp.name);
    }
    if (!pic.group.isEmpty()) {
        font.setPixelSize(pic.groupFont);
        // The painter works with its own copy of the font, so each new size must be set on it
        // again.
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(pic.groupAt, pic.group);
    }
    if (!pic.login.isEmpty()) {
        font.setPixelSize(pic.loginFont);
        painter.setFont(font);
        painter.setPen(pic.loginColour);
        painter.drawText(pic.loginAt, pic.login);
    }
    if (pic.disk)
        painter.drawPixmap(pic.diskRect, disk_icon);
    font.setPixelSize(35);
    painter.setFont(font);
    painter.setPen(Qt::green);
    painter.drawText(pic.clockAt, pic.clock);
}
