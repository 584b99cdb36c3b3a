#include "cycle/heldstorenotice.h"

#include "core/databasecheck.h"
#include "uikit/heldstorebox.h"

#include <QEventLoop>
#include <QTimer>

#include <glog/logging.h>

namespace {

// Runs the event loop for ms without the operator's input: the box is drawn, and what
// was asked of the window system (a box shown or taken away) reaches the screen.
void PaintedPause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace

void InstallHeldStoreNotice(StoreWait& wait)
{
    if (wait.held)
        return;
    // Made when first needed; it lives as long as the program.
    static HeldStoreBox* box = nullptr;
    wait.held = [](const QString& file, StoreWait::Spell spell) {
        if (spell != StoreWait::Spell::Waiting) {
            // A store the start gives up on says so itself, with what becomes of it.
            if (spell == StoreWait::Spell::Free)
                LOG(WARNING) << file.toStdString() << " is free again; the start goes on";
            if (box && box->isVisible()) {
                // Gone from the screen now, not when the rest of the start is done.
                box->hide();
                PaintedPause(1);
            }
            return;
        }
        LOG(ERROR) << file.toStdString()
                   << " is held by another program: the panel names it in a box while the start waits for it"
                      " (the mould is not monitored)";
        google::FlushLogFiles(google::GLOG_INFO);
        if (!box)
            box = new HeldStoreBox;
        box->SetFile(file);
        box->show();
        box->raise();
    };
    wait.heldPause = PaintedPause;
}
