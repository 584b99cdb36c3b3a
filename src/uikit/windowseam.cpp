/*
 * Passes the kit's reads and actions on to the main window's link. Display state, the operation
 * record, flushing, camera loss and waiting try a replaceable hook first; login level, the screen
 * timer and the window have none. Each hook sits in a static variable behind an accessor that
 * returns a reference, so a Set function swaps it in place and the next call already uses the new
 * one.
 */
#include "uikit/windowseam.h"

#include "camera/cameraglobals.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/windowlink.h"

#include <QThread>
#include <QWidget>
#include <QTimer>

#include <utility>

#include <glog/logging.h>

namespace KitWindow {
namespace {

// The edit box the keypads type into; the kit keeps it for the whole program.
Edit* gCurEdit = nullptr;

// The static is built on the first call, so a hook can be installed even while other files'
// globals are still being initialised.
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
    return gCurEdit;
}

void SetCurEdit(Edit* edit)
{
    gCurEdit = edit;
}

int LoginLevel()
{
    return *MainWindowLink().loginLevel;
}

void SetLoginLevel(int level)
{
    *MainWindowLink().loginLevel = level;
}

int DisplayState()
{
    if (displayHook())
        return displayHook()();
    return *MainWindowLink().displayState;
}

void RestartScreenTimer()
{
    QTimer* timer = MainWindowLink().lcdTimer;
    // The level is in seconds and the timer takes milliseconds: 30 starts 30000. A level of 0
    // leaves a running timer as it is.
    if (timer && gpWPara && gpWPara->location_level > 0)
        timer->start(gpWPara->location_level * 1000);
}

void Record(const QString& text)
{
    // The line goes to one place only: the hook, else the window's record, else the log.
    if (recordHook()) {
        recordHook()(text);
        return;
    }
    if (MainWindowLink().record) {
        MainWindowLink().record(text);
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
    if (MainWindowLink().flushAll)
        MainWindowLink().flushAll();
}

bool CameraLost()
{
    return lostHook() ? lostHook()() : gisLost != 0;
}

void Pause(int ms)
{
    // Without a hook this blocks the calling thread, which handles no events meanwhile.
    if (pauseHook())
        pauseHook()(ms);
    else
        QThread::msleep(ms);
}

QWidget* Window()
{
    // The cast also gives null when the linked object is not a widget.
    return qobject_cast<QWidget*>(MainWindowLink().window);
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
