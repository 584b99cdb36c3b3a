/*
 * Calls work directly on the owner's thread; from another thread it returns before work has run.
 */
#include "core/ownerthread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

void RunOnOwnerThread(QObject* owner, std::function<void()> work)
{
    if (QThread::currentThread() == owner->thread())
        work();
    else
        QMetaObject::invokeMethod(owner, std::move(work), Qt::QueuedConnection);
}
