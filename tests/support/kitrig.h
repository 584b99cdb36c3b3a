#pragma once

#include "uikit/dialoganswer.h"
#include "uikit/repeattimer.h"
#include "uikit/windowseam.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

// The interface kit without a main window: a screen class, a language, the shared
// keypads and boxes, and the window seam's hooks caught for the test. Everything is put
// back when the rig goes, also when a check failed.
class KitRig {
public:
    // screenWidth picks the class (1024 small, above large); the height follows.
    explicit KitRig(int screenWidth = 1280, int screenHeight = 1024, int language = 1);
    ~KitRig();

    QStringList records;  // operation-record lines the kit wrote
    int flushes = 0;      // FlushAll calls
    bool cameraLost = false;
    int displayState = 0;

private:
    // The keypads move into the screens that open them and may die with them.
    QList<QPointer<QWidget>> created;
    int savedW, savedH, savedLan;
    KitWindow::RecordHook savedRecord;
    KitWindow::ActionHook savedFlush;
    KitWindow::FlagHook savedLost;
    KitWindow::IntHook savedDisplay;
    KitWindow::PauseHook savedPause;
};

// Repeat timers whose time the test steps.
class FakeRepeatClock {
public:
    FakeRepeatClock();
    ~FakeRepeatClock();
    // Moves time on by ms, firing every timer that falls due on the way, in order.
    void advance(int ms);

    struct Timer;

private:
    RepeatTimerFactory saved;
};

// Answers the kit's modal boxes while in scope: each box run gets the next action of the
// script (which may type and press its buttons); the answer returned closes a box still open.
class DialogScript {
public:
    using Action = std::function<int(QDialog*)>;
    explicit DialogScript(QList<Action> actions);
    ~DialogScript();

    int runs = 0;             // boxes run
    QStringList texts;        // text of each box run, where it has one

private:
    QList<Action> actions;
    DialogAnswerer saved;
};
