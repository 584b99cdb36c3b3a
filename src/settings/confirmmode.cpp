/*
 * Sets up the edit copy's stages for the edited system function and reports in ConfirmMode what
 * changed. A return with applied false leaves the edit copy untouched.
 */
#include "settings/confirmmode.h"

#include "core/modesetup.h"
#include "core/wizardpara.h"

ConfirmMode ConfirmModeSetup(WizardPara& edit, int functionInForce, int dNumInForce)
{
    ConfirmMode mode;
    const int f = edit.system_function_set;
    const int g = functionInForce;
    if ((f == 4) != (g == 4))
        return mode;
    ModeStages stages;
    stages.currentMoldLeft = -1;  // left alone when both moulds are worked
    if (f == 4) {
        SetupStagesBySystemFunction(edit, stages);
        mode.applied = true;
        mode.multiDetection = true;
        mode.dNum = stages.dNum;
        mode.detectNumChanged = stages.dNum != dNumInForce;
        return mode;
    }
    if (f < 0 || f > 3)
        return mode;
    edit.system_function = f;
    SetupStagesBySystemFunction(edit, stages);
    edit.io_count = 4;
    mode.applied = true;
    // Only functions 1 and 2 pass the mould side on; with 0 or 3 sideFlag keeps -1, unchanged.
    if (f == 1 || f == 2)
        mode.sideFlag = stages.currentMoldLeft;
    return mode;
}
