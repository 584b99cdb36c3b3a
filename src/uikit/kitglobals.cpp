#include "uikit/kitglobals.h"

#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"

NumberInput* gpNumPad = nullptr;
NumCharInput* gpNumCharPad = nullptr;
WarnBox* gpWarnBox = nullptr;
ChooseBox* gpChooseBox = nullptr;
LostComWarnBox* gpLostComWarnBox = nullptr;
LostCameraWarnBox* gpLostCameraWarnBox = nullptr;
ReconnectCameraWarnBox* gpReconnectCameraWarnBox = nullptr;
ContinuousNgWarnBox* gContinuousNgWarnBox = nullptr;
TimingWarnBox* gpTimingWarnBox = nullptr;
PasswordBox* gpPasswordBox = nullptr;

void CreateMessageBoxes()
{
    gpWarnBox = new WarnBox(nullptr);
    gpTimingWarnBox = new TimingWarnBox(nullptr);
    gpLostCameraWarnBox = new LostCameraWarnBox(nullptr);
    gpReconnectCameraWarnBox = new ReconnectCameraWarnBox(nullptr);
    gpLostComWarnBox = new LostComWarnBox(nullptr);
    gContinuousNgWarnBox = new ContinuousNgWarnBox(nullptr);
}

void CreateChooseBoxAndKeypads()
{
    gpChooseBox = new ChooseBox(nullptr);
    gpNumPad = new NumberInput(nullptr);
    gpNumCharPad = new NumCharInput(nullptr);
}

void CreatePasswordBox()
{
    gpPasswordBox = new PasswordBox(nullptr);
}
