/*
 * Compares the settings in force with the tuned ones slot by slot and calls a setter only for what
 * differs, and converts an exposure time for the settings box. No setter is handed a value: the
 * view reads it itself, so the settings in force must be what the views read by then.
 */
#include "settings/cameratuning.h"

#include "core/wizardpara.h"

#include <cmath>
#include <limits>

void RestoreLiveTuning(TuningCameras& cameras, const WizardPara& inForce, const WizardPara& tuned)
{
    // Shading and automatic exposure are applied with the exposure, so a change of
    // either puts every camera's exposure back.
    const bool exposureWide = inForce.enable_auto_wdr != tuned.enable_auto_wdr ||
                              inForce.enable_auto_exposure != tuned.enable_auto_exposure;
    for (int s = 0; s < kTuningSlots; ++s) {
        if (exposureWide || inForce.expose_time[s] != tuned.expose_time[s])
            cameras.SetExposeTime(s);
        if (inForce.adjust_plus[s] != tuned.adjust_plus[s])
            cameras.SetAdjustPlus(s);
        if (inForce.sharp[s] != tuned.sharp[s])
            cameras.SetSharp(s);
        if (inForce.contrast[s] != tuned.contrast[s])
            cameras.SetContrast(s);
        if (inForce.gamma[s] != tuned.gamma[s])
            cameras.SetGamma(s);
        if (inForce.horizontal_mirror[s] != tuned.horizontal_mirror[s])
            cameras.SetHMirror(s);
        if (inForce.vertical_mirror[s] != tuned.vertical_mirror[s])
            cameras.SetVMirror(s);
    }
}

int AutoExposureMilliseconds(double microseconds)
{
    // Truncates toward zero: 12999 microseconds give 12, and 999 give 0.
    const double ms = std::trunc(microseconds / 1000.0);
    if (!(ms == ms))  // NaN from a camera that reported nothing usable
        return 0;
    // The limits are compared as doubles before the cast, because converting a double outside
    // int's range is undefined.
    if (ms >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (ms <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(ms);
}
