#pragma once

#include <QString>

#include <functional>

#include "cycle/cycleseams.h"
#include "cycle/cyclestate.h"
#include "cycle/inputedges.h"

class DetectionCycle;
class WizardPara;

// The camera slots as one polling pass uses them.
class PollingCameras {
public:
    virtual ~PollingCameras() = default;
    // Cameras the pass looks at (numCamera).
    virtual int Count() = 0;
    // The camera set is lost and being restarted (gisLost).
    virtual bool Lost() = 0;
    virtual void Check(int camera) = 0;         // lost-camera check of one camera
    virtual void Restart() = 0;                 // reopens the set once every camera is back
    virtual void WhiteBalance(int camera) = 0;  // one-shot white balance
    // Moves a waiting frame from the capture buffer into the work frame under the slot's
    // frame mutex and keeps its mean brightness; false when none waits. A slot that was
    // never built has none.
    virtual bool TakeFrame(int camera) = 0;
    // The work frame into the display frame, and the view repainted.
    virtual void Refresh(int camera) = 0;
};

// The main screen as one polling pass uses it.
class PollingScreen {
public:
    virtual ~PollingScreen() = default;
    virtual bool LostComBoxVisible() = 0;
    // Shows the I/O-link box without waiting, with text.
    virtual void ShowLostComBox(const QString& text) = 0;
    // Changes the shown box's text and repaints it; the operator closes it.
    virtual void SetLostComText(const QString& text) = 0;
    virtual void RepaintIOStatus() = 0;
    // Image source of the region editor: -1 outside it, 1 live image, else a stored one.
    virtual int ImageSource() = 0;
};

// One pass of the polling loop, the heartbeat of the detection cycle: the I/O link's
// warning, the camera checks, the white balance, the lost-camera branch, the new frames,
// the input edges, then the cycle's branch by state, the display refresh and the outputs
// published. The main window runs it from its single-shot Run timer and re-arms that
// timer with the delay Pass returns. GUI thread only.
class PollingLoop {
public:
    static constexpr int kFirstPassMs = 5;
    static constexpr int kPassMs = 3;
    // While the camera set is lost; the pass whose restart brings it back re-arms
    // with kPassMs.
    static constexpr int kLostPassMs = 3000;
    // Passes after start-up (or a camera loss) at which the white balance is taken.
    static constexpr int kWhiteBalancePass = 50;

    struct Seams {
        CycleIO* io = nullptr;
        CycleTimers* timers = nullptr;
        CycleSinks* sinks = nullptr;
        PollingCameras* cameras = nullptr;
        PollingScreen* screen = nullptr;
        // A rising edge of logical input i since the last call for it.
        std::function<bool(int i)> inputEdge;
        // Forgets the rises and falls kept since the inputs were last read; returns the
        // inputs that had any (ControlPort::IODropKeptEdges).
        std::function<int()> dropKeptEdges;
    };

    PollingLoop(CycleState& state, WizardPara& para, DetectionCycle& cycle, const Seams& seams);

    // One pass; returns the milliseconds to the next one.
    int Pass();
    // The pass's frame step: every frame waiting in a capture buffer is taken into its
    // work frame and handed to the cycle. The cycle also calls it before it looks for
    // fresh frames; what it takes between passes is shown by the next pass.
    void TakeFrames();

    int passesSinceLoss = 0;  // tR: passes since start-up or the last camera loss
    qint64 passes = 0;        // gRunCount
    // Cameras whose work frame the last pass refreshed.
    bool newFrame[8] = {};
    // Frames taken since the last pass's frame step.
    bool takenBetween[8] = {};

private:
    void LinkWarning();

    CycleState& s;
    WizardPara& p;
    DetectionCycle& cycle;
    Seams io;
    InputEdges inputs;
};

// The record written when the I/O board stops answering.
extern const char* const kIOLostRecord;
