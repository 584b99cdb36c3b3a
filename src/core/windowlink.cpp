/*
 * Holds the process's one WindowLink and the fallback values its pointer fields lead to until a
 * main window fills them in. FreshLink resets those values and makes a link to them;
 * MainWindowLink builds the link at its first call, and ResetMainWindowLink assigns a new one over
 * the same object, so references already handed out stay valid.
 */
#include "core/windowlink.h"

namespace {

struct FreshStart {
    int loginLevel = 0;
    int displayState = 0;
    int runState = 1;
    int curStage = 0;
    int reportCode = 0;
    int sideFlag = 1;
    int screenOff = 0;
    int calibPending = 0;
    qint64 cycleTenths = 0;
    CammerWidget* cameraWidget[8] = {};
    bool cameraOpen[8] = {};
    int noFrameSeconds[8] = {};
    QWidget* settingsWidget = nullptr;
    int firstImageState = 0;
};

FreshStart gFresh;
std::atomic<bool> gFreshDisconnected{false};
std::atomic<int> gFreshDisconnectedSlots{0};

WindowLink FreshLink()
{
    gFresh = FreshStart();
    WindowLink link;
    link.loginLevel = &gFresh.loginLevel;
    link.displayState = &gFresh.displayState;
    link.runState = &gFresh.runState;
    link.curStage = &gFresh.curStage;
    link.reportCode = &gFresh.reportCode;
    link.sideFlag = &gFresh.sideFlag;
    link.screenOff = &gFresh.screenOff;
    link.calibPending = &gFresh.calibPending;
    link.cycleTenths = &gFresh.cycleTenths;
    link.cameraWidget = gFresh.cameraWidget;
    link.cameraOpen = gFresh.cameraOpen;
    link.noFrameSeconds = gFresh.noFrameSeconds;
    // An atomic cannot be copied, so these two stand outside FreshStart and are reset one by one;
    // the struct assignment above could not do it.
    gFreshDisconnected = false;
    link.cameraDisconnected = &gFreshDisconnected;
    gFreshDisconnectedSlots = 0;
    link.disconnectedSlots = &gFreshDisconnectedSlots;
    link.settingsWidget = &gFresh.settingsWidget;
    link.firstImageState = &gFresh.firstImageState;
    return link;
}

}  // namespace

WindowLink& MainWindowLink()
{
    static WindowLink link = FreshLink();
    return link;
}

void ResetMainWindowLink()
{
    MainWindowLink() = FreshLink();
}
