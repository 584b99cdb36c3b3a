/*
 * Runs a ResultImageSaver on its own thread: one scan, then a 100 ms wait, until an interruption
 * is requested.
 */
#include "cycle/savefialimagethread.h"

#include <QDeadlineTimer>

SaveFialImageThread* gpSaveFialImageThread = nullptr;

SaveFialImageThread::SaveFialImageThread(int imageW, int imageH, qint64 nextImageNo, ResultImageSaver::Sinks sinks)
{
    if (!sinks.pause)
        sinks.pause = [this](int ms) { Pause(ms); };
    saver = std::make_unique<ResultImageSaver>(imageW, imageH, nextImageNo, std::move(sinks));
}

SaveFialImageThread::~SaveFialImageThread()
{
    // The join has to finish before the members are destroyed, since run() uses saver until it
    // returns.
    requestInterruption();
    wait();
    if (gpSaveFialImageThread == this)
        gpSaveFialImageThread = nullptr;
}

void SaveFialImageThread::Pause(int ms)
{
    const QDeadlineTimer deadline(ms);
    // Slices of at most 20 ms let an interruption end a long pause early.
    while (!isInterruptionRequested() && !deadline.hasExpired())
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime())));
}

void SaveFialImageThread::run()
{
    while (!isInterruptionRequested()) {
        saver->Scan();
        Pause(100);
    }
}
