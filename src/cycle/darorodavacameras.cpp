// The main window's camera slots: built in slot order, counted, laid out and painted.
#include <algorithm>

#include <QPainter>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "cycle/darorodava.h"

void DaRoRodava::BuildCameraSlots()
{
    for (int i = 0; i < 8; ++i) {
        state.noFrameSeconds[i] = 0;
        camera_widget[i] = new CammerWidget(this, i);
    }
    camera_disconnected = false;
}
