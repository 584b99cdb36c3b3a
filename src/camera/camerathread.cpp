/*
 * Waits, then repeats GrabPass until running turns false; running must be set before start or
 * nothing runs.
 */
#include "camera/camerathread.h"

#include "camera/cammerwidget.h"

CameraThread::CameraThread(CammerWidget* slot) : QThread(slot), widget(slot) {}

void CameraThread::run()
{
    for (int waited = 0; waited < start_delay_ms && running; waited += 10)
        msleep(10);
    while (running) {
        if (widget->GrabPass())
            msleep(10);
    }
}
