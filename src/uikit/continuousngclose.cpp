/*
 * Output changes are set first and published by one flush; a null port skips them yet the count is
 * still cleared, and a null para leaves output 0 alone.
 */
#include "uikit/continuousngclose.h"

#include "core/controlport.h"
#include "core/cycleglobals.h"
#include "core/wizardpara.h"

void ContinuousNgBoxClosed(ControlPort* port, const WizardPara* para, int displayState)
{
    if (displayState == 2)
        return;
    if (port) {
        if (para && (para->pre_cut_time != 0 || para->enable_cut_mold_alarm != 0 || para->enable_mold_not_alarm != 0))
            port->IOSetOut(0, 0);
        port->IOSetOut(2, 0);
        port->IOFlashOut();
    }
    gContinuousNg[0] = 0;
}
