#include "uikit/windowseam.h"

#include "camera/cameraglobals.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"

#include <QThread>
#include <QTimer>

#include <utility>

#include <glog/logging.h>

namespace KitWindow {
namespace {

Edit* gCurEditWithoutWindow = nullptr;
int gLoginLevelWithoutWindow = 0;

RecordHook& recordHook()
{
    static RecordHook hook;
    return hook;
}

ActionHook& flushHook()
{
    static ActionHook hook;
    return hook;
}

FlagHook& lostHook()
{
    static FlagHook hook;
    return hook;
}

IntHook& displayHook()
{
    static IntHook hook;
    return hook;
}

PauseHook& pauseHook()
{
    static PauseHook hook;
    return hook;
}

}  // namespace

Edit* CurEdit()
{
    return gpWin ? gpWin->pCurEdit : gCurEditWithoutWindow;
}

void SetCurEdit(Edit* edit)
{
    (gpWin ? gpWin->pCurEdit : gCurEditWithoutWindow) = edit;
}

int LoginLevel()
{
    return gpWin ? gpWin->login_level : gLoginLevelWithoutWindow;
}

void SetLoginLevel(int level)
{
    (gpWin ? gpWin->login_level : gLoginLevelWithoutWindow) = level;
}

int DisplayState()
{
    if (displayHook())
        return displayHook()();
    return gpWin ? gpWin->display_state : 0;
}

void RestartScreenTimer()
{
    if (gpWin && gpWin->lcd_timer && gpWPara && gpWPara->location_level > 0)
        gpWin->lcd_timer->start(gpWPara->location_level * 1000);
}

void Record(const QString& text)
{
    if (recordHook()) {
        recordHook()(text);
        return;
    }
    if (gpWin) {
        gpWin->InsertRecord(text);
        return;
    }
    LOG(WARNING) << "operation record: " << text.toStdString();
}

void FlushAll()
{
    if (flushHook()) {
        flushHook()();
        return;
    }
    if (gpWin)
        gpWin->FLushAll();
}

bool CameraLost()
{
    return lostHook() ? lostHook()() : gisLost != 0;
}

void Pause(int ms)
{
    if (pauseHook())
        pauseHook()(ms);
    else
        QThread::msleep(ms);
}

QWidget* Window()
{
    return gpWin;
}

RecordHook SetRecordHook(RecordHook hook)
{
    return std::exchange(recordHook(), std::move(hook));
}

ActionHook SetFlushHook(ActionHook hook)
{
    return std::exchange(flushHook(), std::move(hook));
}

FlagHook SetCameraLostHook(FlagHook hook)
{
    return std::exchange(lostHook(), std::move(hook));
}

IntHook SetDisplayStateHook(IntHook hook)
{
    return std::exchange(displayHook(), std::move(hook));
}

}  // namespace KitWindow

namespace KitWindow {

PauseHook SetPauseHook(PauseHook hook)
{
    return std::exchange(pauseHook(), std::move(hook));
}

}  // namespace KitWindow
