/*
 * Computes the cycle's start-up values; the stage and clock helpers feed SetStartValues, which
 * overwrites the whole state.
 */
#include "cycle/cyclestate.h"

#include "core/wizardpara.h"

qint64 TenthsOf(const QDateTime& time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // Cuts off rather than rounds: 1999 ms gives 10 + 9 = 19 tenths.
    return ms / 1000 * 10 + (ms % 1000) / 100;
}

int StartStage(const WizardPara& para, int dNum)
{
    if (para.system_function == 4)
        return dNum - 1;
    return para.enable_product_detect != 1 ? 1 : 0;
}

void SetStartValues(CycleState& state, const WizardPara& para, int dNum, int numCamera,
                    int showW, int showH, int imageW, int imageH, const QDateTime& now)
{
    // This wipes every field, so it must precede the assignments below.
    state = CycleState();
    state.curStage = StartStage(para, dNum);
    state.customPos = para.system_function == 4 ? dNum - 1 : 0;
    state.shownCamera = numCamera == 1 ? 0 : numCamera;
    state.manualStage = dNum;
    state.extTriggerAtStart = para.enable_ext_trigger;
    state.lastStartTenths = TenthsOf(now);
    state.cycleStart = now;
    // The cast keeps the fraction, 960 / 1280 = 0.75; a width of zero or less gives 1.
    state.viewScaleX = imageW > 0 ? double(showW) / imageW : 1;
    state.viewScaleY = imageH > 0 ? double(showH) / imageH : 1;
    state.greyTable.resize(256);
    for (int i = 0; i < 256; ++i)
        state.greyTable[i] = qRgb(i, i, i);
}
