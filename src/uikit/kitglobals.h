#pragma once

// The program-wide keypads and boxes. The main window creates them once, with no
// parent, and they live for the whole run.

class NumberInput;
class NumCharInput;
class WarnBox;
class ChooseBox;
class LostComWarnBox;
class LostCameraWarnBox;
class ReconnectCameraWarnBox;
class ContinuousNgWarnBox;
class TimingWarnBox;
class PasswordBox;

extern NumberInput* gpNumPad;
extern NumCharInput* gpNumCharPad;
extern WarnBox* gpWarnBox;
extern ChooseBox* gpChooseBox;
extern LostComWarnBox* gpLostComWarnBox;
extern LostCameraWarnBox* gpLostCameraWarnBox;
extern ReconnectCameraWarnBox* gpReconnectCameraWarnBox;
extern ContinuousNgWarnBox* gContinuousNgWarnBox;
extern TimingWarnBox* gpTimingWarnBox;
extern PasswordBox* gpPasswordBox;

// The message boxes of the start-up, in the main window's order (gpWarnBox,
// gpTimingWarnBox, gpLostCameraWarnBox, gpReconnectCameraWarnBox, gpLostComWarnBox,
// gContinuousNgWarnBox).
void CreateMessageBoxes();
// The yes/no box and both keypads.
void CreateChooseBoxAndKeypads();
// The password box.
void CreatePasswordBox();
