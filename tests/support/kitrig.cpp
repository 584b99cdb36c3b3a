/*
 * Replaces what the interface kit takes from its surroundings. The rig saves the screen globals
 * and window hooks, sets its own and creates the shared boxes; the fake clock swaps the timer
 * factory and fires timers only inside advance(); the dialog script swaps the answerer and feeds
 * each box the next action. Each puts back what it found, so nested ones must end in reverse
 * order.
 */
#include "support/kitrig.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"
#include "uikit/namedboxes.h"
#include "vision/imageglobals.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

KitRig::KitRig(int screenWidth, int screenHeight, int language)
    : savedW(gShowW), savedH(gShowH), savedLan(gLan)
{
    // Filled once per process; later rigs reuse the table.
    static bool filled = false;
    if (!filled) {
        FillLanStr();
        filled = true;
    }
    gShowW = screenWidth;
    gShowH = screenHeight;
    gLan = language;
    savedRecord = KitWindow::SetRecordHook([this](const QString& t) { records << t; });
    savedFlush = KitWindow::SetFlushHook([this] { ++flushes; });
    savedLost = KitWindow::SetCameraLostHook([this] { return cameraLost; });
    savedDisplay = KitWindow::SetDisplayStateHook([this] { return displayState; });
    savedPause = KitWindow::SetPauseHook([](int) {});
    KitWindow::SetCurEdit(nullptr);
    KitWindow::SetLoginLevel(0);
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    CreatePasswordBox();
    for (QWidget* w : std::initializer_list<QWidget*>{gpPasswordBox, gpNumPad, gpNumCharPad, gpChooseBox, gpWarnBox,
                                                      gpTimingWarnBox, gpLostCameraWarnBox, gpReconnectCameraWarnBox,
                                                      gpLostComWarnBox, gContinuousNgWarnBox})
        created << w;
}

KitRig::~KitRig()
{
    KitWindow::SetCurEdit(nullptr);
    // A box that died with its screen has left a null QPointer, and deleting null does nothing.
    // The plain global pointers do not clear themselves, hence the resets below.
    for (const QPointer<QWidget>& w : created)
        delete w.data();
    gpPasswordBox = nullptr;
    gpNumPad = nullptr;
    gpNumCharPad = nullptr;
    gpChooseBox = nullptr;
    gpWarnBox = nullptr;
    gpTimingWarnBox = nullptr;
    gpLostCameraWarnBox = nullptr;
    gpReconnectCameraWarnBox = nullptr;
    gpLostComWarnBox = nullptr;
    gContinuousNgWarnBox = nullptr;
    // The rig's hooks capture this, so they must not outlive it.
    KitWindow::SetRecordHook(savedRecord);
    KitWindow::SetFlushHook(savedFlush);
    KitWindow::SetCameraLostHook(savedLost);
    KitWindow::SetDisplayStateHook(savedDisplay);
    KitWindow::SetPauseHook(savedPause);
    KitWindow::SetLoginLevel(0);
    gShowW = savedW;
    gShowH = savedH;
    gLan = savedLan;
}

// ---- FakeRepeatClock ----

namespace {

// Shared by all fake clocks and never reset: a new clock goes on from the time the last one
// reached.
long long gNow = 0;
std::vector<FakeRepeatClock::Timer*> gTimers;

}  // namespace

struct FakeRepeatClock::Timer : RepeatTimer {
    // -1 means stopped.
    long long due = -1;
    Timer() { gTimers.push_back(this); }
    ~Timer() override { gTimers.erase(std::find(gTimers.begin(), gTimers.end(), this)); }
    void start(int ms) override { due = gNow + ms; }
    void stop() override { due = -1; }
    bool isActive() const override { return due >= 0; }
};

FakeRepeatClock::FakeRepeatClock()
{
    saved = SetRepeatTimerFactory([] { return std::make_unique<Timer>(); });
}

FakeRepeatClock::~FakeRepeatClock()
{
    SetRepeatTimerFactory(saved);
}

void FakeRepeatClock::advance(int ms)
{
    const long long end = gNow + ms;
    for (;;) {
        // Searched afresh each round, because a callback may start, stop or destroy timers. On
        // equal due times the timer created first wins.
        Timer* next = nullptr;
        for (Timer* t : gTimers)
            if (t->due >= 0 && t->due <= end && (!next || t->due < next->due))
                next = t;
        if (!next)
            break;
        // Time stands at the due moment while the callback runs, so a timer that restarts itself
        // for 20 ms fires at 20 and 40 within advance(50) from 0.
        gNow = next->due;
        // Cleared before the callback, which may start the timer again.
        next->due = -1;
        if (next->fired)
            next->fired();
        QCoreApplication::processEvents();
    }
    gNow = end;
}

// ---- DialogScript ----

DialogScript::DialogScript(QList<Action> script) : actions(std::move(script))
{
    saved = SetDialogAnswerer([this](QDialog* box) {
        ++runs;
        if (auto* w = qobject_cast<WarnBox*>(box))
            texts << w->text();
        else if (auto* c = qobject_cast<ChooseBox*>(box))
            texts << c->text();
        else
            texts << QString();
        if (actions.isEmpty())
            return 0;
        // The action leaves the list before it runs, so a box opened from within it gets the
        // following one.
        return actions.takeFirst()(box);
    });
}

DialogScript::~DialogScript()
{
    SetDialogAnswerer(saved);
}
