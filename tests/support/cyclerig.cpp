/*
 * Runs a detection cycle against fakes on a simulated millisecond clock, so a test decides when
 * frames, inputs, timers and passes happen. Step moves that clock from event to event: the
 * one-second slot, a due cycle timer or a polling pass. A pass collects new frames, reads input
 * edges, lets the cycle decide and then publishes its outputs. The fakes stamp judgings, output
 * changes and timer starts with the same clock, so their times can be compared directly. Configure
 * builds the cycle from the settings and has to run again after they change.
 */
#include "support/cyclerig.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "camera/regionscreenrules.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/modesetup.h"
#include "core/cycleglobals.h"
#include "vision/imageglobals.h"
#include "vision/paramroi.h"

// Only the pending word changes here. OutState reports it at once, but a test sees the output only
// after FlashOut. Indices outside 0 to 8 are ignored.
void FakeCycleIO::SetOut(int index, bool on)
{
    if (index >= 0 && index < 9)
        pending[index] = on;
}

void FakeCycleIO::FlashOut()
{
    // Only differences are logged, so an output switched on and off again between two flushes
    // leaves no entry.
    for (int i = 0; i < 9; ++i) {
        if (published[i] != pending[i])
            changes << Change{now ? now() : 0, i, pending[i]};
        published[i] = pending[i];
    }
}

FakeCameras::FakeCameras()
{
    // The array has no initialiser of its own, so its 8 * 8 * 50 flags are filled here as one
    // contiguous run.
    std::fill(&regionOk[0][0][0], &regionOk[0][0][0] + 8 * 8 * 50, true);
}

void FakeCameras::Judge(int camera, int stage, bool)
{
    judgings << Judging{now ? now() : 0, camera, stage};
    // The verdict covers just the stage judged last. The scripted NG set stays in place, so later
    // judgings repeat it until SetNg replaces it.
    ok[camera] = ngRegions[camera][stage].isEmpty();
    for (int r = 0; r < 50; ++r)
        regionOk[camera][stage][r] = !ngRegions[camera][stage].contains(r);
}

void FakeCameras::SetNoFrame(int camera, int stage)
{
    // The camera counts as NG while its regions stay OK, so no region takes the blame. Nothing is
    // added to judgings, so JudgedAt does not list this.
    ok[camera] = false;
    for (int r = 0; r < 50; ++r)
        regionOk[camera][stage][r] = true;
    Log("no-frame", camera, stage);
}

void FakeCameras::DeclareLost(int camera)
{
    if (lost)
        return;
    declaredLost << camera;
    lost = true;
}

void FakeCameras::ResetResults(int camera, int dNum)
{
    ok[camera] = true;
    for (int k = 0; k < dNum && k < 8; ++k)
        for (int r = 0; r < 50; ++r)
            regionOk[camera][k][r] = true;
}

void FakeCameras::SetNg(int camera, int stage, QList<int> ng)
{
    ngRegions[camera][stage] = QSet<int>(ng.begin(), ng.end());
    // The region count grows but never shrinks: NG region 2 makes it at least 3, and a later empty
    // list keeps it at 3 with the regions judged OK.
    for (int r : ng)
        regions[camera][stage] = std::max(regions[camera][stage], r + 1);
}

void FakeCameras::Log(const char* what, int a, int b, int c)
{
    QString line = QString("%1 %2").arg(what).arg(a);
    if (b >= 0)
        line += QString(" %1").arg(b);
    if (c >= 0)
        line += QString(" %1").arg(c);
    calls << line;
}

void FakeCycleTimers::Start(int id, int ms)
{
    const qint64 t = now ? now() : 0;
    active[id] = true;
    // At least 1 ms, because a timer with period 0 would be due again at the same instant and Step
    // would never get past it.
    period[id] = std::max(ms, 1);
    due[id] = t + period[id];
    startedAt[id] = t;
}

void FakeCycleSinks::Statistics(int hour, bool ok, int camera, int stage)
{
    statistics << QString("%1 %2 %3 %4").arg(hour).arg(ok ? "OK" : "NG").arg(camera).arg(stage);
}

// Its initialisers copy the globals when it is built, which happens before the rig's constructor
// body overwrites them. As the rig's last member it is destroyed first, so the application clock
// drops its pointer to the rig while the rig's other members still exist.
struct CycleRig::Saved {
    int dNum = gDNum;
    int allNum[8];
    int failNum[8];
    int continuousNg[8];
    bool reTrain = gisReTrain;
    bool reShape = gisReShape;
    int fromTrain = gFromTrain;
    int picNg = gPicNumNG;
    int picOk = gPicNumOK;
    int useStatistics = gisUseStatistics;
    bool safeDoor = gisSafeDoorOpen;
    int lan = gLan;
    int showW = gShowW;
    QList<param_roi> rois = g_listParamROI;
    Saved()
    {
        std::copy(std::begin(gAllNum), std::end(gAllNum), allNum);
        std::copy(std::begin(gFailNum), std::end(gFailNum), failNum);
        std::copy(std::begin(gContinuousNg), std::end(gContinuousNg), continuousNg);
    }
    ~Saved()
    {
        gDNum = dNum;
        std::copy(std::begin(allNum), std::end(allNum), gAllNum);
        std::copy(std::begin(failNum), std::end(failNum), gFailNum);
        std::copy(std::begin(continuousNg), std::end(continuousNg), gContinuousNg);
        gisReTrain = reTrain;
        gisReShape = reShape;
        gFromTrain = fromTrain;
        gPicNumNG = picNg;
        gPicNumOK = picOk;
        gisUseStatistics = useStatistics;
        gisSafeDoorOpen = safeDoor;
        gLan = lan;
        gShowW = showW;
        g_listParamROI = rois;
        SetAppClock({});
    }
};

CycleRig::CycleRig()
    : inputs(
          [this](int i) {
              // Reading uses up the edge: lastIn is updated on each call, so a held input gives
              // one edge. An input already on at the first read counts as an edge.
              const bool edge = inputEdge ? inputEdge(i) : io.in[i] && !lastIn[i];
              lastIn[i] = io.in[i];
              return edge;
          },
          [this] { return dropKeptEdges ? dropKeptEdges() : 0; }),
      saved(std::make_unique<Saved>())
{
    FillLanStr();
    gLan = 1;
    gShowW = 1280;
    std::fill(std::begin(gAllNum), std::end(gAllNum), 0);
    std::fill(std::begin(gFailNum), std::end(gFailNum), 0);
    std::fill(std::begin(gContinuousNg), std::end(gContinuousNg), 0);
    gisReTrain = gisReShape = false;
    gFromTrain = 0;
    base = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    // Application time follows the stepped clock from a fixed start, so an hour of steps moves it
    // from 10:00 to 11:00 whatever the real time is.
    SetAppClock([this] { return base.addMSecs(nowMs); });
    const auto clock = [this] { return nowMs; };
    io.now = clock;
    cameras.now = clock;
    timers.now = clock;
    Configure();
}

// Defined here because destroying the unique_ptr needs the complete Saved type, which the header
// only declares.
CycleRig::~CycleRig() = default;

void CycleRig::Configure(int count)
{
    ModeStages stages;
    SetupStagesBySystemFunction(para, stages);
    // Set before SetStartValues, which takes the stage count from it.
    gDNum = stages.dNum;
    cameras.count = count;
    SetStartValues(state, para, gDNum, count, 1280, 1024, 1280, 1024, AppNow());
    state.sideFlag = stages.currentMoldLeft;
    gPicNumNG = para.ng_max_num;
    gPicNumOK = para.ok_record_max_num;
    gisUseStatistics = para.enable_statistics;
    // A fresh cycle over the same fakes: their logs and the clock carry on. The seams copy the
    // cycleIO pointer now, so changing it later has no effect until the next Configure.
    cycle = std::make_unique<DetectionCycle>(state, para, Seams());
    screen.onReDetect = [this] { ReDetect(); };
}

DetectionCycle::Seams CycleRig::Seams()
{
    DetectionCycle::Seams seams;
    seams.io = cycleIO;
    seams.cameras = &cameras;
    seams.timers = &timers;
    seams.sinks = &sinks;
    seams.net = &net;
    seams.screen = &screen;
    seams.takeFrames = [this] { TakeFrames(); };
    return seams;
}

void CycleRig::DeliverFrames(int count, int periodMs)
{
    for (int c = 0; c < count && c < 8; ++c) {
        cameras.hasCamera[c] = true;
        framePeriodMs[c] = periodMs;
        delivering[c] = true;
        nextFrameMs[c] = nowMs + periodMs;
        lastFrameMs[c] = nowMs;
        // Whole frames per second: a 40 ms period gives 25, a 30 ms period 33.
        state.fps[c] = periodMs > 0 ? 1000 / periodMs : 0;
    }
}

void CycleRig::SetFramePeriod(int camera, int periodMs)
{
    framePeriodMs[camera] = periodMs;
    nextFrameMs[camera] = lastFrameMs[camera] + periodMs;
    // Frames that would already have passed are skipped, keeping the phase: last frame at 100, now
    // 130, period 20 gives 140. The period must be positive for this loop to end.
    while (nextFrameMs[camera] <= nowMs)
        nextFrameMs[camera] += periodMs;
}

void CycleRig::TriggerFrames(int cameraMask)
{
    for (int c = 0; c < 8; ++c)
        if ((cameraMask & (1 << c)) && cameras.hasCamera[c] && delivering[c])
            triggered[c] = true;
}

void CycleRig::NextFrameIn(int camera, int ms)
{
    nextFrameMs[camera] = nowMs + ms;
}

bool CycleRig::FrameDue(int c)
{
    if (cameras.lost || c < 0 || c > 7)
        return false;
    // Looking consumes the trigger, so a second look finds nothing.
    if (perTrigger)
        return std::exchange(triggered[c], false);
    if (framePeriodMs[c] <= 0 || nowMs < nextFrameMs[c])
        return false;
    // Frames that came since the last look: the newest is taken.
    while (nextFrameMs[c] <= nowMs) {
        // The schedule runs on while the camera is stopped, but lastFrameMs stays at the last
        // frame really delivered.
        if (delivering[c])
            lastFrameMs[c] = nextFrameMs[c];
        nextFrameMs[c] += nextFrameInterval ? std::max(1, nextFrameInterval(c)) : framePeriodMs[c];
    }
    return delivering[c];
}

void CycleRig::TakeFrames()
{
    if (cameras.lost)
        return;
    for (int c = 0; c < 8; ++c) {
        if (!FrameDue(c))
            continue;
        cycle->FrameTaken(c);
        // The cycle can also take frames through its seam, outside the frame step of a pass. They
        // are remembered here so that the next pass still reports them as new.
        takenBetween[c] = true;
    }
}

void CycleRig::Pass()
{
    if (beforePass)
        beforePass();
    if (cameras.lost && !passesWhileLost) {
        // The lost branch, every 3 s: what the loss forbids is published, the set tried
        // again, the inputs not read. The board's own link goes on meanwhile.
        inputs.Skip();
        if (nowMs < nextLostPass)
            return;
        nextLostPass = nowMs + 3000;
        cycle->PublishOutputs();
        timers.Stop(TimerInCheck);
        return;
    }
    nextLostPass = 0;
    bool newFrame[8] = {};
    TakeFrames();
    // Copied and cleared before the cycle runs, so frames it takes during its own pass are kept
    // for the next one.
    std::copy(std::begin(takenBetween), std::end(takenBetween), std::begin(newFrame));
    std::fill(std::begin(takenBetween), std::end(takenBetween), false);
    bool edge[8];
    inputs.Read(edge);
    cycle->Pass(edge, newFrame);
    cycle->PublishOutputs();
}

void CycleRig::SecondTick()
{
    // The main window's once-a-second slot: a camera silent for more than 5 s is checked,
    // and the simulated cameras' library counts it as gone (a slot without a camera is
    // never lost).
    const int check = cycle->SecondTick();
    for (int c = 0; c < 8; ++c)
        if ((check & (1 << c)) && cameras.hasCamera[c])
            cameras.DeclareLost(c);
}

void CycleRig::Step(qint64 ms)
{
    const qint64 target = nowMs + ms;
    for (;;) {
        qint64 next = nextPass;
        int timer = -1;
        for (int id = 0; id < CycleTimerCount; ++id) {
            // The strict comparison lets a pass go before a timer due in the same millisecond, and
            // the lower id go first among equal timers. The one-second slot precedes both.
            if (timers.active[id] && timers.due[id] < next) {
                next = timers.due[id];
                timer = id;
            }
        }
        const bool second = nextSecond <= next;
        if (second)
            next = nextSecond;
        if (next > target)
            break;
        // After Freeze an event can lie in the past; it then runs at the present time, as the
        // clock must not go back.
        nowMs = std::max(nowMs, next);
        if (second) {
            nextSecond += 1000;
            SecondTick();
        } else if (timer >= 0) {
            // A timer that fell due while the thread was busy fires once, then keeps
            // its period from now.
            timers.due[timer] += timers.period[timer];
            // With period 100, due 200 and now 350, the next due time becomes 450 and the missed
            // firings are dropped.
            if (timers.due[timer] <= nowMs)
                timers.due[timer] = nowMs + timers.period[timer];
            cycle->OnTimer(timer);
        } else {
            if (!pollingPass) {
                Pass();
            } else {
                if (beforePass)
                    beforePass();
                if (nowMs >= nextPollingPass)
                    nextPollingPass = nowMs + pollingPass();
            }
            nextPass = std::max(nextPass + 3, nowMs + 1);
        }
    }
    nowMs = target;
}

void CycleRig::Freeze(qint64 ms)
{
    nowMs += ms;
    // Qt runs the timers that fell due; the next pass comes after them.
    nextPass = std::max(nextPass, nowMs + 1);
}

void CycleRig::Pulse(int index, qint64 lengthMs)
{
    SetInput(index, true);
    Step(lengthMs);
    SetInput(index, false);
}

void CycleRig::LoseCamera(int camera, bool midCycle)
{
    if (!midCycle) {
        Deliver(camera, false);
        cameras.DeclareLost(camera);
        return;
    }
    Pulse(0, 100);
    Step(230);
    Deliver(camera, false);
    const qint64 from = nowMs;
    // Steps of 1 ms end the wait within a millisecond of the stop, so the caller continues right
    // from it.
    while (state.displayState != 2 && nowMs < from + 3000)
        Step(1);
}

void CycleRig::ReDetect()
{
    const RegionScreen::ReCheckPlan plan = RegionScreen::ReCheckPlanFor(para, state.curStage, gDNum);
    // Published before the judging starts, so the board already holds this output while the
    // cameras judge. A negative output means the plan has none.
    if (plan.output >= 0)
        cycleIO->SetOut(plan.output, true);
    cycleIO->FlashOut();
    QList<int> every;
    for (int c = 0; c < cameras.count; ++c)
        every << c;
    cycle->ReDetect(every, state.curStage, [this] { cycle->PublishOutputs(); });
}

qint64 CycleRig::ChangedAt(int output, bool on, qint64 fromMs) const
{
    for (const auto& c : io.changes)
        if (c.output == output && c.on == on && c.ms >= fromMs)
            return c.ms;
    return -1;
}

QList<qint64> CycleRig::JudgedAt(int stage) const
{
    QList<qint64> at;
    for (const auto& j : cameras.judgings)
        if (j.stage == stage && j.camera == 0)
            at << j.ms;
    return at;
}

int CycleRig::Word() const
{
    // Bit i is published output i: outputs 0 and 3 on give 9.
    int word = 0;
    for (int i = 0; i < 9; ++i)
        word |= io.published[i] ? 1 << i : 0;
    return word;
}
