#pragma once

class WizardPara;

// The per-stage set-up a confirmed settings change makes on the edit copy, from the
// edited system function f (system_function_set) and the one in force g:
//  - f = g = 4: multi-detection set-up over custom_detect_num;
//  - exactly one of them 4: nothing, the next start sets it up;
//  - otherwise f is put in force with the set-up of functions 0 to 3.
struct ConfirmMode {
    bool applied = false;       // the edit copy's stages were set up
    bool multiDetection = false;
    int sideFlag = -1;          // the main window's mould side, -1 unchanged
    bool detectNumChanged = false;  // multi-detection: n differs from the stages in force
    int dNum = 0;               // multi-detection: the new stage count
};

ConfirmMode ConfirmModeSetup(WizardPara& edit, int functionInForce, int dNumInForce);
