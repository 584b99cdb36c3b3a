#include "support/runrig.h"

std::unique_ptr<RunControl> MakeRunControl(CycleRig& rig, RunControlSeams& seams, LoginGates& gates)
{
    DetectionCycle::Seams s;
    s.io = rig.cycleIO;
    s.cameras = &rig.cameras;
    s.timers = &rig.timers;
    s.sinks = &rig.sinks;
    s.net = &rig.net;
    s.screen = &rig.screen;
    return std::make_unique<RunControl>(rig.state, rig.para, *rig.cycle, s, seams, gates);
}
