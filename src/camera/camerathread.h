#pragma once

#include <atomic>

#include <QThread>

class CammerWidget;

// The grabbing thread of one open camera: fetches frames itself for the polled families
// (GX, uEye, V4L2) and idles for the families whose library calls back.
class CameraThread : public QThread {
    Q_OBJECT
public:
    explicit CameraThread(CammerWidget* slot);

    std::atomic<bool> running{false};
    // Settling time before the first pass.
    int start_delay_ms = 300;

protected:
    void run() override;

private:
    CammerWidget* widget;
};
