#include "cycle/pollingloop.h"

#include <algorithm>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/detectioncycle.h"

const char* const kIOLostRecord = "IO通讯异常";

PollingLoop::PollingLoop(CycleState& state, WizardPara& para, DetectionCycle& cycle, const Seams& seams)
    : s(state), p(para), cycle(cycle), io(seams)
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

int PollingLoop::Pass()
{
    LinkWarning();

    const int cameras = std::clamp(io.cameras->Count(), 0, 8);
    if (s.cameraCheckRequest && p.enable_camera_check) {
        for (int i = 0; i < cameras; ++i)
            io.cameras->Check(i);
    }

    ++passes;
    if (++passesSinceLoss == kWhiteBalancePass) {
        for (int i = 0; i < cameras; ++i)
            io.cameras->WhiteBalance(i);
    }

    // The clamp stays forbidden while a camera is missing; the set is retried every 3 s.
    if (io.cameras->Lost()) {
        passesSinceLoss = 0;
        io.io->SetOut(0, true);
        io.io->FlashOut();
        io.cameras->Restart();
        io.timers->Stop(TimerInCheck);
        return kLostPassMs;
    }

    std::fill(std::begin(newFrame), std::end(newFrame), false);
    for (int i = 0; i < cameras; ++i) {
        if (!io.cameras->TakeFrame(i))
            continue;
        if (p.enable_ext_trigger && s.displayState != 2)
            cycle.cTrigImage |= 1 << i;
        ++s.frameCount[i];
        newFrame[i] = true;
    }
    if (io.cameras->Lost())
        return kPassMs;

    bool edge[8];
    for (int i = 0; i < 8; ++i)
        edge[i] = io.inputEdge ? io.inputEdge(i) : false;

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
    io.io->FlashOut();
    io.screen->RepaintIOStatus();
    return kPassMs;
}
