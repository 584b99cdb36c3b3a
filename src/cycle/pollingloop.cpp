#include "cycle/pollingloop.h"

#include <algorithm>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/detectioncycle.h"

const char* const kIOLostRecord = "IO通讯异常";

PollingLoop::PollingLoop(CycleState& state, WizardPara& para, DetectionCycle& cycle, const Seams& seams)
    : s(state), p(para), cycle(cycle), io(seams), inputs(seams.inputEdge, seams.dropKeptEdges)
{
}

void PollingLoop::LinkWarning()
{
    if (!p.enable_io_warn)
        return;
    const bool lost = io.io->LinkLost();
    const bool shown = io.screen->LostComBoxVisible();
    if (!shown && lost) {
        io.screen->ShowLostComBox(LanStr(589));
        io.sinks->Record(QString::fromUtf8(kIOLostRecord));
    } else if (shown && !lost) {
        io.screen->SetLostComText(LanStr(590));
    }
}

void PollingLoop::TakeFrames()
{
    if (io.cameras->Lost())
        return;
    const int cameras = std::clamp(io.cameras->Count(), 0, 8);
    for (int i = 0; i < cameras; ++i) {
        if (!io.cameras->TakeFrame(i))
            continue;
        cycle.FrameTaken(i);
        takenBetween[i] = true;
    }
}

int PollingLoop::Pass()
{
    LinkWarning();

    const int cameras = std::clamp(io.cameras->Count(), 0, 8);
    if (s.cameraCheckRequest && p.enable_camera_check) {
        // The slots the libraries named are checked; a loss then names the camera that
        // went rather than the first one asked about.
        for (int i = 0; i < cameras; ++i)
            if (s.cameraCheckSlots == 0 || (s.cameraCheckSlots & (1 << i)))
                io.cameras->Check(i);
    }

    ++passes;
    if (++passesSinceLoss == kWhiteBalancePass) {
        for (int i = 0; i < cameras; ++i)
            io.cameras->WhiteBalance(i);
    }

    // What a lost camera forbids stays on the outputs; the set is retried every 3 s.
    // The inputs are not read meanwhile.
    if (io.cameras->Lost()) {
        passesSinceLoss = 0;
        inputs.Skip();
        cycle.PublishOutputs();
        io.cameras->Restart();
        io.timers->Stop(TimerInCheck);
        // Not all back, or lost again while being reopened: the next try in 3 s.
        if (io.cameras->Lost())
            return kLostPassMs;
        cycle.CamerasReopened();
        // Back: what the inputs did during the loss is forgotten at this moment, what
        // they do from now on is read by the next pass, at the usual pace. A stage it
        // starts waits for frames of its own moment, as every stage does.
        inputs.Resume();
        return kPassMs;
    }

    // Frames the cycle took since the last pass are shown with this pass's.
    std::copy(std::begin(takenBetween), std::end(takenBetween), std::begin(newFrame));
    std::fill(std::begin(takenBetween), std::end(takenBetween), false);
    TakeFrames();
    for (int i = 0; i < 8; ++i) {
        newFrame[i] = newFrame[i] || takenBetween[i];
        takenBetween[i] = false;
    }
    if (io.cameras->Lost()) {
        inputs.Skip();
        return kPassMs;
    }

    bool edge[8];
    inputs.Read(edge);

    cycle.Pass(edge, newFrame);

    if (!p.enable_ext_trigger && !p.refresh_after_detect && (!p.no_refresh_after_alarm || s.displayState != 2)) {
        const int source = io.screen->ImageSource();
        if (source == -1 || source == 1) {
            for (int i = 0; i < cameras; ++i) {
                if (newFrame[i])
                    io.cameras->Refresh(i);
            }
        }
    }
    cycle.PublishOutputs();
    io.screen->RepaintIOStatus();
    return kPassMs;
}
