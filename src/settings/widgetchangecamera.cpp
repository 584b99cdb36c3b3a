/*
 * Lets the operator give each camera a new position through one combo per position, and stores the
 * result. The combos write straight into the global gCamNO; SlotOK checks it for repeats before it
 * saves the serial numbers and hands over to the settings screen for the shut-down. Controls and
 * painted captions take their places from the same geometry function, which keeps them in line.
 */
#include "settings/widgetchangecamera.h"

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "vision/imageglobals.h"

#include <QPainter>

#include <algorithm>

int RepeatedCameraTarget(const int* targets, int count)
{
    // With {1, 0, 0, 1} the result is 1, since position 0 is compared with all later ones before
    // position 1 is looked at.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (targets[i] == targets[j])
                return targets[i];
    return -1;
}

ChangeCameraLayout ChangeCameraGeometry(int showW, int showH)
{
    ChangeCameraLayout l;
    const bool small = showW <= 1024;
    const int w = small ? 400 : 550;
    const int h = small ? 330 : 560;
    // Centred on the display: 1024 x 768 gives a 400 x 330 window at (312, 219).
    l.screen = QRect(showW / 2 - w / 2, showH / 2 - h / 2, w, h);
    for (int i = 0; i < 8; ++i) {
        // Each caption ends before its combo.
        l.combo[i] = small ? QRect(245, 10 + 35 * i, 100, 30) : QRect(385, 10 + 60 * i, 160, 50);
        l.caption[i] = small ? QRect(15, 10 + 35 * i, 228, 30) : QRect(20, 10 + 60 * i, 363, 50);
    }
    l.confirm = small ? QRect(30, 290, 340, 30) : QRect(30, 490, 490, 50);
    l.comboFontPx = small ? 16 : 32;
    l.captionFontPx = small ? 20 : 32;
    return l;
}

QFont CameraOrderFont(int pixelSize)
{
    QFont font(QStringLiteral("times"));
    font.setWeight(QFont::Thin);
    font.setPixelSize(pixelSize);
    return font;
}

WidgetChangeCamera::WidgetChangeCamera(QWidget* mainWindow, WizardParaWidget* settingsScreen)
    : QWidget(mainWindow), settings(settingsScreen), positions(std::clamp(numCamera, 0, 8))
{
    const ChangeCameraLayout l = ChangeCameraGeometry(gShowW, gShowH);
    setGeometry(l.screen);
    for (int i = 0; i < positions; ++i) {
        // Every position starts with its own camera, so a confirm without changes finds no repeat.
        gCamNO[i] = i;
        auto* combo = new ComboBox(this);
        combo->setGeometry(l.combo[i]);
        combo->setFont(CameraOrderFont(l.comboFontPx));
        combo->setItemHeight(l.combo[i].height());
        for (int k = 0; k < positions; ++k)
            combo->addItem(LanStr(394).arg(k + 1));
        combo->setCurrentIndex(i);
        // Connected after setCurrentIndex, so the preset does not call SetCameraNO; i is captured
        // by value because the loop variable is gone when the signal comes.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, i](int item) { SetCameraNO(i, item); });
        combos[i] = combo;
    }
    confirmButton = new ColorButton(LanStr(121), this, 3);
    confirmButton->setGeometry(l.confirm);
    connect(confirmButton, &QPushButton::clicked, this, &WidgetChangeCamera::SlotOK);
}

void WidgetChangeCamera::SetCameraNO(int position, int item)
{
    if (position >= 0 && position < 8)
        gCamNO[position] = item;
}

void WidgetChangeCamera::SlotOK()
{
    const int repeated = RepeatedCameraTarget(gCamNO, positions);
    // The screen stays open until the targets differ. They count from 0, the message from 1.
    if (repeated >= 0) {
        TellOperator(LanStr(361).arg(repeated + 1));
        return;
    }
    hide();
    SaveSN(0);
    if (settings)
        settings->ShutDownAfterReordering();
}

void WidgetChangeCamera::showEvent(QShowEvent* event)
{
    // As a child of the main window it could otherwise open beneath its sibling widgets.
    raise();
    QWidget::showEvent(event);
}

void WidgetChangeCamera::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    const ChangeCameraLayout l = ChangeCameraGeometry(gShowW, gShowH);
    p.setPen(Qt::yellow);
    p.setFont(CameraOrderFont(l.captionFontPx));
    for (int i = 0; i < positions; ++i)
        p.drawText(l.caption[i], Qt::AlignLeft | Qt::AlignVCenter, LanStr(395).arg(i + 1));
}
