/*
 * Works out the visibility flags from the mode and the settings alone, without touching a widget.
 */
#include "cycle/buttonbarrules.h"

#include "core/wizardpara.h"

ButtonBarVisibility BarVisibility(int mode, bool expanded, const WizardPara& p)
{
    ButtonBarVisibility v;
    v.bar = mode != 0;
    // Mode 1 while collapsed clears every button flag but leaves the bar itself visible.
    const bool c = mode == 1 ? expanded : true;
    v.main = c;
    v.skip = c && p.enable_skip_detect;
    const bool snap = c && p.snap_shot;
    v.multiSnapshot = snap && p.system_function == 4;
    v.mouldSnapshot = snap && p.system_function != 4;
    v.productSnapshot = snap && p.system_function != 4 && p.enable_product_detect;
    v.captureMode = c && p.show_capture_mode;
    return v;
}
