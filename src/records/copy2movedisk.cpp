#include "records/copy2movedisk.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <glog/logging.h>

Copy2MoveDisk* Copy2MoveDisk::getInstance()
{
    static Copy2MoveDisk* instance = new Copy2MoveDisk;
    return instance;
}

void Copy2MoveDisk::setSaveDays(int days)
{
    save_days = days;
    LOG(INFO) << "Copy2MoveDisk: keep " << days << " days";
}

void Copy2MoveDisk::start()
{
    // Taken here, on the caller's thread, and given back only when the loop ends: a
    // second start while the worker lives never starts a second one.
    bool expected = false;
    if (!running.compare_exchange_strong(expected, true))
        return;
    stop_flag = false;
    LOG(INFO) << "Copy2MoveDisk: started";
    worker = QtConcurrent::run([this] { work(); });
}

void Copy2MoveDisk::stop()
{
    stop_flag = true;
    worker.waitForFinished();
}

// The disk detection and the copy queue come with the image store; the loop's cadence
// and its end are already those of the store.
void Copy2MoveDisk::work()
{
    while (!stop_flag)
        QThread::msleep(50);
    running = false;
}
