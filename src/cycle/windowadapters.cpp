#include "cycle/windowadapters.h"

#include <QMutexLocker>

#include <algorithm>

#include "camera/cameraglobals.h"
#include "core/globals.h"
#include "core/paneldevice.h"
#include "cycle/cycleglobals.h"
#include "cycle/darorodava.h"
#include "records/detectcyclesql.h"
#include "records/resstatisticsparam.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"

void WindowCycleSinks::Record(const QString& text)
{
    window.InsertRecord(text);
}

void WindowCycleSinks::CycleTime(const QDateTime& start, double seconds)
{
    detectCycleInfo info;
    info.start = start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    info.duration = seconds;
    DetectCycleSQL::Instance()->insertDate(info);
}

void WindowCycleSinks::Statistics(int hour, bool ok, int camera, int stage)
{
    if (gpResStatisticsParam)
        gpResStatisticsParam->Add(hour, ok, camera, stage);
}

void WindowCycleSinks::CountWrite()
{
    window.CountWrite();
}

void WindowCycleSinks::RaiseSaveFlag(int camera, int stage, int kind)
{
    if (camera < 0 || camera >= 8 || stage < 0 || stage >= 8 || kind < 0 || kind > 1)
        return;
    QMutexLocker lock(pMutexSaveFail);
    // A slot whose image was never allocated has nothing to save.
    if (gpFailImage[camera][stage][kind])
        gisSaveFail[camera][stage][kind] = true;
}

void WindowCycleSinks::Led(int bit, bool on)
{
    LEDOnOff(bit, on ? 1 : 0);
}

void WindowCycleSinks::Backlight(bool on)
{
    LCDOnOff(on ? 1 : 0);
}

int WindowCycleCameras::Count()
{
    return std::clamp(numCamera, 0, 8);
}

void WindowCycleScreen::Repaint()
{
    window.update();
}

bool WindowCycleScreen::ContinuousNgBoxVisible()
{
    return gContinuousNgWarnBox && gContinuousNgWarnBox->isVisible();
}

void WindowCycleScreen::ShowContinuousNgBox()
{
    if (gContinuousNgWarnBox)
        gContinuousNgWarnBox->show();
}

void WindowCycleScreen::ShowWarning(const QString& text)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(text);
    gpWarnBox->show();
    gpWarnBox->update();
}

void WindowCycleScreen::HideWarning()
{
    if (gpWarnBox)
        gpWarnBox->hide();
}

int WindowPollingCameras::Count()
{
    return std::clamp(numCamera, 0, 8);
}

bool WindowPollingScreen::LostComBoxVisible()
{
    return gpLostComWarnBox && gpLostComWarnBox->isVisible();
}

void WindowPollingScreen::ShowLostComBox(const QString& text)
{
    if (!gpLostComWarnBox)
        return;
    gpLostComWarnBox->setText(text);
    gpLostComWarnBox->show();
}

void WindowPollingScreen::SetLostComText(const QString& text)
{
    if (!gpLostComWarnBox)
        return;
    gpLostComWarnBox->setText(text);
    gpLostComWarnBox->update();
}

int WindowPollingScreen::ImageSource()
{
    return gSource;
}
