#pragma once

class WizardPara;

// The camera views as the settings screen tunes them. Each setter makes the view of
// that slot apply its setting; the view reads the edit copy while the settings screen
// is visible and the settings in force otherwise. A slot without a camera ignores it.
class TuningCameras {
public:
    virtual ~TuningCameras() = default;

    virtual void SetExposeTime(int slot) = 0;  // exposure, automatic exposure and shading
    virtual void SetAdjustPlus(int slot) = 0;
    virtual void SetSharp(int slot) = 0;
    virtual void SetContrast(int slot) = 0;
    virtual void SetGamma(int slot) = 0;
    virtual void SetHMirror(int slot) = 0;
    virtual void SetVMirror(int slot) = 0;
    // The camera reloads its own defaults and writes them into the edit copy.
    virtual void RestoreDefaultSettings(int slot) = 0;

    // One-shot automatic exposure. Start: false when the camera's family offers none.
    // Finish: switches it off and reads what it settled on; false when nothing was read.
    virtual bool AutoExposeStart(int slot) = 0;
    virtual bool AutoExposeFinish(int slot, double* microseconds, int* gain) = 0;
};

constexpr int kTuningSlots = 8;

// Puts every camera back on the settings in force after live tuning that is not kept:
// a setter runs only where the tuned value differs from the value in force. Must run
// once the views read the settings in force (the settings screen is hidden).
void RestoreLiveTuning(TuningCameras& cameras, const WizardPara& inForce, const WizardPara& tuned);

// The exposure box's value for what an automatic exposure settled on: whole
// milliseconds, truncated (the box's range then clamps it).
int AutoExposureMilliseconds(double microseconds);
