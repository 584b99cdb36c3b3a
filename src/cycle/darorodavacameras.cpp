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

void DaRoRodava::LayOutViews()
{
    const int cameras = std::clamp(numCamera, 0, 8);
    for (int i = 0; i < 8; ++i) {
        if (camera_widget[i])
            camera_widget[i]->hide();
    }
    if (cameras == 0)
        return;
    if (state.shownCamera < cameras) {
        if (CammerWidget* w = camera_widget[state.shownCamera]) {
            w->setGeometry(rect());
            w->show();
        }
        return;
    }
    // All cameras: a grid of equal views, two rows from three cameras on.
    const int columns = cameras <= 2 ? cameras : (cameras + 1) / 2;
    const int rows = cameras <= 2 ? 1 : 2;
    const int w = width() / columns;
    const int h = height() / rows;
    for (int i = 0; i < cameras; ++i) {
        if (CammerWidget* view = camera_widget[i]) {
            view->setGeometry((i % columns) * w, (i / columns) * h, w, h);
            view->show();
        }
    }
}
