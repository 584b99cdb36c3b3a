// The main window's camera slots and, until the polling loop exists, the timers that
// run its camera duties.
#include <algorithm>

#include <QTimer>

#include <glog/logging.h>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/wizardpara.h"
#include "cycle/camerawatch.h"
#include "cycle/darorodava.h"

void DaRoRodava::BuildCameraSlots()
{
    for (int i = 0; i < 8; ++i) {
        frame_stall[i] = 0;
        camera_widget[i] = new CammerWidget(this, i);
    }
    if (gCameraID == 0 || numCamera == 0) {
        // No camera, or none opened: the found slots are counted and every counted slot
        // is completed, so nothing that walks the slots below numCamera meets a bare one.
        gCameraID = 0;
        numCamera = std::clamp(gFindCamera, 0, 8);
        for (int i = 0; i < numCamera; ++i)
            camera_widget[i]->Complete();
        // The question whether to clear the stored serials (entry 134) is asked once the
        // yes/no box exists.
    } else if (gpWPara && gpWPara->serial_count != 0 && gpWPara->serial_count != gFindCamera) {
        // So is the camera-count question (entry 360).
        LOG(WARNING) << "stored camera serials: " << gpWPara->serial_count << ", cameras found: " << gFindCamera;
    }
    camera_disconnected = false;

    camera_watch = new CameraWatch;
    camera_watch_timer = new QTimer(this);
    camera_watch_timer->setSingleShot(true);
    connect(camera_watch_timer, &QTimer::timeout, this, &DaRoRodava::SlotCameraWatch);
    camera_watch_timer->start(5);
    camera_second_timer = new QTimer(this);
    connect(camera_second_timer, &QTimer::timeout, this, &DaRoRodava::SlotCameraSecond);
    camera_second_timer->start(1000);
}

void DaRoRodava::SlotCameraWatch()
{
    camera_watch_timer->start(camera_watch->Pass(*this));
}

void DaRoRodava::SlotCameraSecond()
{
    camera_watch->SecondTick(*this);
    static int seconds = 0;
    if (++seconds % 10 == 0) {
        QString counts;
        for (int i = 0; i < std::clamp(numCamera, 0, 8); ++i)
            counts += QStringLiteral(" %1:%2").arg(i + 1).arg(frame_count[i]);
        LOG(INFO) << "camera frames taken:" << counts.toStdString();
    }
}
