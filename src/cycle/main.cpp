// Start-up of the mould monitor: brings up the process-wide facilities in a fixed
// order, builds the main window (which builds the rest) and runs the event loop.

#include "core/catalogue.h"
#include "core/databasecheck.h"
#include "core/globals.h"
#include "core/glog.h"
#include "core/mapplication.h"
#include "core/pixmaps.h"
#include "core/systemstop.h"
#include "core/wizardpara.h"
#include "cycle/darorodava.h"
#include "cycle/heldstorenotice.h"
#include "netlink/network.h"
#include "platform/host.h"
#include "records/copy2movedisk.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <sys/io.h>

#include <glog/logging.h>

// GPIO chip address of a digital-I/O variant this system never selects.
int m_F75111 = 0;

namespace {

// Exit code of a start that found another program in its working directory.
constexpr int kAlreadyRunningExit = 4;

}  // namespace

int main(int argc, char** argv)
{
    // A stop from outside ends the program in order at any moment, the start included.
    SystemStop::Install();

    // I/O privilege for the GPIO variant; only the panel has such a chip.
    if (Host::isPanel())
        iopl(3);
    m_F75111 = 0x9C;

    // The panel device; missing outside the panel, and then every call is skipped.
    gfLED = ::open(Host::systemPath(QStringLiteral("/dev/led")).toLocal8Bit().constData(), O_RDWR);

    MApplication app(argc, argv);
    SystemStop::Watch(app);

    // Qt 6 reads every 8-bit string as UTF-8 already; the catalogue relies on it.

    // The log folder and the log come first, so that everything after can be logged.
    if (!QDir(QStringLiteral("./cnt_net/cnt_log_app/")).exists())
        Host::run(QStringLiteral("mkdir"), {QStringLiteral("-p"), QStringLiteral("./cnt_net/cnt_log_app/")});

    gGlog = new GLog("./cnt_net/cnt_log_app/", argv, &app);
    LOG(INFO) << "2.5.0" << " release";

    // One program per working directory: a second one would poll the same board,
    // drive its outputs and write the same records. The lock dies with its program,
    // however that ends.
    QLockFile instance(QStringLiteral("./mould.lock"));
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0)) {
        qint64 pid = 0;
        instance.getLockInfo(&pid, nullptr, nullptr);
        LOG(ERROR) << "another program (pid " << pid << ") runs in this working directory; this one ends";
        std::fprintf(stderr, "mould: another program (pid %lld) runs in this working directory\n",
                     static_cast<long long>(pid));
        return kAlreadyRunningExit;
    }

    // The locks exist before the main window starts the I/O and camera threads.
    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (int i = 0; i < 8; ++i) {
        pMutex[i] = new QMutex;
        isImageFill[i] = false;
    }

    // Texts and pixmaps before any window is built.
    FillLanStr();
    LoadPixmaps();

    // The demo and the tests end the run after a given time. The timer repeats: a box
    // the start-up holds open is closed (answered no) by one tick, the event loop ends
    // at the next.
    const int runMs = qEnvironmentVariableIntValue("MOULD_RUN_MS");
    if (runMs > 0) {
        auto* stop = new QTimer(&app);
        QObject::connect(stop, &QTimer::timeout, &app, &SystemStop::StepTowardsEnd);
        stop->start(runMs);
    }

    // A store another program holds keeps the start waiting with a box that says so,
    // from the link's first look into PARAM.db on.
    InstallHeldStoreNotice(StoreWait::Startup());

    // The link exists before the main window, which reports to it while it starts.
    gpNet = new CNT_Net(nullptr);
    gpWin = new DaRoRodava(nullptr);
    if (gpWin->StartFailed()) {
        // A database was restored and the reboot asked for; outside the panel the
        // program ends here instead.
        google::FlushLogFiles(google::GLOG_INFO);
        return DaRoRodava::kBrokenDatabaseExit;
    }

    // The main window has loaded the settings: the dump and the users of the settings follow.
    gpWPara->inserterAllParam(0);

    Copy2MoveDisk::getInstance()->setSaveDays(gpWPara->days);
    if (gpWPara->useDiskSaveImage != 0)
        Copy2MoveDisk::getInstance()->start();
    // The application object waits for the global pool when it ends; the copier's
    // worker must have left it by then.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { Copy2MoveDisk::getInstance()->stop(); });

    if (gpWPara->cnt_net_enable != 0 && gpNet->linkOpen) {
        gpNet->CNT_FirstInit();
        gpNet->CNT_ReStart();
        LOG(INFO) << "(start init) 'NetClinet' will restart...";
    }

    gpWin->showMaximized();
    // The start is done: whatever drives the panel from outside (the demo's script) waits
    // for this line before it looks for the window.
    LOG(INFO) << "start-up done: the main window opens";

    // A stop that came during the start ends the loop as soon as it runs.
    const int code = app.exec();
    // The event loop's end is an orderly end: the stores get their last try.
    gpWin->LastTry();
    return code;
}
