#pragma once

#include <QDateTime>
#include <QRgb>
#include <QString>
#include <QVector>

class WizardPara;

// The main window's cycle state: what the polling loop, the stage timers, the stage
// decision, run control, the login gates and the view layout share. The main window
// holds one; the cycle logic (DetectionCycle) works on it by reference, and the camera
// views, the settings confirm step and the network senders read parts of it.
struct CycleState {
    int runState = 1;        // 1 detecting, 2 resampling templates, 3 stopped
    int displayState = 0;    // 0 normal, 1 stage result shown, 2 alarm, 3 editing screen open
    int countdownState = 3;  // 1 a stage countdown runs, 2 a stage was just judged, 3 idle
    int loginLevel = 0;      // 0 not logged in, 1 primary, 2 advanced
    int curStage = 1;        // stage being or last judged
    int shownStage = 0;      // stage whose result the 2 s result display shows
    int lastStageNg = 0;     // the last decided stage was NG
    int customPos = 0;       // current detection position of system function 4
    int shownCamera = 0;     // camera shown full screen; numCamera when all are shown
    int manualStage = 0;     // stage asked for by a manual trigger; gDNum means none
    int latchedInput = -1;   // input index carried to the next pass; -1 none
    int pendingInput = -1;   // input index carried to the next pass; -1 none
    int forcedStage = -1;    // stage the next processed input starts whatever its trigger
    int inputLatch[8] = {};  // confirmed input edges waiting for the polling loop
    int stageMask[8] = {};   // per stage one bit per camera that still has to judge it
    int cameraOkInCycle[8] = {1, 1, 1, 1, 1, 1, 1, 1};  // camera had no NG in this cycle
    int countDetect[8] = {};  // camera's detection still to be counted in gAllNum
    int countNg[8] = {};      // camera's first NG still to be counted in gFailNum
    int cavityNg[4] = {};     // NG of cavities 0..3
    int imageState[8][8] = {};  // per camera and stage: state of the result image
    int statPending[8] = {};    // per stage: result not yet counted for the network statistics
    int recheckCount[8] = {};   // automatic re-checks left per stage class
    int recheckPending = 0;
    int recheckDelayTenths = 0;
    float recheckCountdown = 0;
    float stageCountdown[8] = {};  // seconds left of each stage delay
    int manualTrigger = 0;    // the running judgement was started by a manual trigger
    int manualNgCause = 0;    // its NG came from a manual trigger
    int safetyDoorCycle = 0;  // it was started by the safety-door trigger
    int sideFlag = 0;         // system functions 1 and 2: 1 stages 0/1 worked, 0 stages 2/3
    int skipActive = 0;
    int skipCount = 0;
    int ejectorPulseCount = 0;  // rising edges of input 2 counted in this cycle
    int reportCode = 0;         // what started the running stage, for the per-cycle result
    int customOutput = -1;      // delayed output of system function 4
    int customOutputPending = 0;
    int extTriggerAtStart = 0;  // enable_ext_trigger as it was at start-up
    qint64 cycleTenths = 0;     // last cycle time, 0.1 s
    qint64 lastStartTenths = 0; // last cycle start, 0.1 s
    QDateTime cycleStart;
    qint64 alarmStartMs = 0;    // UTC milliseconds at which the current alarm began
    qint64 nextImageNo = 1;     // running number of the next result image
    int saveOriginals = 0;      // raw frames dumped at every judgement (capture mode)
    int noInputWarned = 0;
    int calibPending = 0;
    int screenOff = 0;
    int cameraCheckRequest = 0;
    int cameraCheckSlots = 0;  // bit per slot its library reported gone; 0 unknown
    int frameCount[8] = {};  // frames taken into each camera's work frame so far
    // Per stage (the stage timer's number) and camera: frameCount when the stage was
    // triggered. A camera is judged only on a frame taken after it.
    int frameMark[8][8] = {};
    // External trigger: frameCount when the trigger before the running cycle was taken,
    // and when the running cycle's was. The cycle's frames are those after the former.
    int cycleFrameMark[8] = {};
    int extTriggerFrames[8] = {};
    // Per mark (a stage timer's number): the wait of its judging for fresh frames.
    int frameWaiting[8] = {};          // the wait runs
    qint64 frameWaitSinceMs[8] = {};   // when it began (the judging moment), steady ms
    qint64 frameWaitBoundMs[8] = {};   // how long it may last
    qint64 frameWaitPeriodMs[8] = {};  // how long it waits before it forbids; -1 from the start
    int waitForced[8] = {};            // outputs the wait switched (bit per output)
    int waitSaved[8] = {};             // their states before (bit per output)
    int recheckWaiting = 0;            // the re-check's moment came; it waits for frames
    // External trigger: cameras that delivered for the running trigger, and the end of the
    // time the others have to deliver theirs (watching while extWatching).
    int extDelivered = 0;
    int extWatching = 0;
    qint64 extWatchUntilMs = 0;
    qint64 extCompletedMs = -1;  // when every camera had delivered for the last trigger
    int extAwaitSet = 0;         // a cycle its input started takes the set in progress or the next
    int extSetTaken = 0;         // the last whole set went to a cycle
    int extLatchedStart = 0;     // the latched input 0 is the completion of a set
    qint64 extSetCycleMs = -1;   // when a set started a cycle whose cycle input is still to come
    int frameless[8] = {};            // camera was judged NG for want of a fresh frame (DetectionCycle::Frameless)
    int closedAtLoss[8] = {};         // per mark: the set was lost when its judging looked for frames
    int freshVerdicts = 0;            // bit per camera whose verdict came from judging a fresh frame
    // A camera or the board was lost: the forbids of a loss stay on the outputs until a
    // stage is judged OK on fresh frames (the machine may have cycled unseen).
    int lossForbids = 0;
    // Pulse mode: the OK outputs (bit per output 0, 1) a judging's pulse switched on and
    // that still stand; no other OK output is let through.
    int pulseOk = 0;
    int statToCount[8][8] = {};  // per camera and stage: this cycle's result still to be counted hourly
    int manualJudging = -1;      // stage a manual trigger asked to judge; -1 none
    int lastFrameCount[8] = {};
    int fps[8] = {};
    int noFrameSeconds[8] = {};
    double zoom = 1;
    int panX = 0;
    int panY = 0;
    int zoomCentreX = 0;
    int zoomCentreY = 0;
    int zoomButtons = 0;
    double viewScaleX = 1;
    double viewScaleY = 1;
    double layoutScaleX = 1;
    double layoutScaleY = 1;
    QString recordDate;          // date of the operation-record database, "yyyy-MM-dd"
    QString failDir[8][8][2];    // result-image folders per camera, stage and kind (0 NG, 1 OK)
    QVector<QRgb> greyTable;     // entry i = opaque grey (i, i, i)
};

// Time in tenths of a second as the cycle counts it: seconds x 10 + microseconds / 100 000.
qint64 TenthsOf(const QDateTime& time);

// The values the state has right after start-up, from the settings in force, the stage
// count, the cameras opened, the screen and image sizes and the current time. The
// start-up steps that fill recordDate, failDir and nextImageNo later leave them empty
// (nextImageNo 1).
void SetStartValues(CycleState& state, const WizardPara& para, int dNum, int numCamera,
                    int showW, int showH, int imageW, int imageH, const QDateTime& now);

// The stage the cycle starts from: system function 4 the last position, otherwise the
// mould stage, or the product stage when product detection is on.
int StartStage(const WizardPara& para, int dNum);
