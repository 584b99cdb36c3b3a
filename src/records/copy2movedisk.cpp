#include "records/copy2movedisk.h"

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
    bool expected = false;
    if (!running.compare_exchange_strong(expected, true))
        return;
    LOG(INFO) << "Copy2MoveDisk: started";
    worker = QtConcurrent::run([this] { work(); });
}

// The copy queue and the disk handling come with the image store.
void Copy2MoveDisk::work()
{
    running = false;
}
