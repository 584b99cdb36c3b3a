#include "core/systemstop.h"

#include "core/windowlink.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sys/eventfd.h>
#include <unistd.h>

#include <glog/logging.h>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The steps of the end while a box is open: one closes it, the next ends the loop.
constexpr int kStepMs = 100;

// Written by the handler, which may run on any thread: only a lock-free atomic and a
// write() are safe there.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Wakes the event loop: the handler adds to it, the loop's notifier reads it.
int wakeFd = -1;

void onStopSignal(int signo)
{
    const int savedErrno = errno;
    int none = 0;
    requested.compare_exchange_strong(none, signo);
    const std::uint64_t one = 1;
    if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
        // A full counter still wakes the loop.
    }
    errno = savedErrno;
}

const char* signalName(int signo)
{
    switch (signo) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// The stop's line in the log, from the GUI thread.
void tellStop()
{
    LOG(WARNING) << signalName(requested.load()) << ": the program is stopped from outside; it ends in order";
}

}  // namespace

namespace SystemStop {

void Install()
{
    if (wakeFd < 0)
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // The I/O and camera threads' reads go on; the handler only raises a flag.
    action.sa_flags = SA_RESTART;
    for (int signo : kStopSignals)
        ::sigaction(signo, &action, nullptr);
}

void Watch(QCoreApplication& app)
{
    if (wakeFd < 0)
        return;
    auto* notifier = new QSocketNotifier(wakeFd, QSocketNotifier::Read, &app);
    auto* steps = new QTimer(&app);
    steps->setInterval(kStepMs);
    QObject::connect(steps, &QTimer::timeout, &app, &StepTowardsEnd);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [steps] {
        std::uint64_t count = 0;
        if (::read(wakeFd, &count, sizeof count) < 0 || steps->isActive())
            return;
        tellStop();
        // Before the event loop runs, the steps go on until it does.
        StepTowardsEnd();
        steps->start();
    });
}

void EndIfRequested(const char* during)
{
    const int signo = requested.load();
    // The last try may meet a held store itself: it ends within its own bound.
    static bool ending = false;
    if (signo == 0 || ending)
        return;
    ending = true;
    LOG(WARNING) << signalName(signo) << " while the start " << during
                 << ": the start goes no further and changes no file; the program ends";
    if (MainWindowLink().lastTry)
        MainWindowLink().lastTry();
    google::FlushLogFiles(google::GLOG_INFO);
    std::fflush(nullptr);
    // Deep inside the start (a store's statement may be waiting below this frame, the
    // camera threads may run): nothing is torn down, the process just ends.
    ::_exit(0);
}

void StepTowardsEnd()
{
    if (QWidget* box = QApplication::activeModalWidget())
        box->close();
    else
        QCoreApplication::quit();
}

}  // namespace SystemStop
