#pragma once

#include <QThread>

#include <memory>

#include "cycle/resultimagesaver.h"

// The background saver of result images: scans the result-image slots every 100 ms and
// saves what the cycle left there (ResultImageSaver), pausing after every image. The
// program never stops it; tests and the window's destructor do.
class SaveFialImageThread : public QThread {
public:
    SaveFialImageThread(int imageW, int imageH, qint64 nextImageNo, ResultImageSaver::Sinks sinks);
    // Ends the thread and waits for it.
    ~SaveFialImageThread() override;

    ResultImageSaver& Saver() { return *saver; }

protected:
    void run() override;

private:
    // Sleeps ms unless asked to stop.
    void Pause(int ms);
    std::unique_ptr<ResultImageSaver> saver;
};

extern SaveFialImageThread* gpSaveFialImageThread;
