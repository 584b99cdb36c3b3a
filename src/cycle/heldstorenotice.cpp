#include "cycle/heldstorenotice.h"

#include "core/databasecheck.h"
#include "uikit/heldstorebox.h"

#include <QEventLoop>
#include <QTimer>

#include <glog/logging.h>

void InstallHeldStoreNotice(StoreWait& wait)
{
    if (wait.held)
        return;
    // Made when first needed; it lives as long as the program.
    static HeldStoreBox* box = nullptr;
    StoreWait* start = &wait;
    wait.held = [start](const QString& file, bool held) {
        if (!held) {
            LOG(WARNING) << file.toStdString() << " is free again; the start goes on";
            if (box)
                box->hide();
            return;
        }
        LOG(ERROR) << file.toStdString() << " is still held by another program after " << (start->spentMs + 500) / 1000
                   << " s; the start waits for it, trying again every " << StoreWait::kRetryMs
                   << " ms, and changes no file meanwhile (the mould is not monitored)";
        google::FlushLogFiles(google::GLOG_INFO);
        if (!box)
            box = new HeldStoreBox;
        box->SetFile(file);
        box->show();
        box->raise();
    };
    wait.heldPause = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    };
}
