/*
 * Wires the rig's state, parameters, cycle and seams into one RunControl.
 */
#include "support/runrig.h"

std::unique_ptr<RunControl> MakeRunControl(CycleRig& rig, RunControlSeams& seams, LoginGates& gates)
{
    return std::make_unique<RunControl>(rig.state, rig.para, *rig.cycle, rig.Seams(), seams, gates);
}
