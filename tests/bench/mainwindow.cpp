// What the main window's start-up costs, in a fresh sandboxed working directory with
// simulated cameras of 1280 x 1024:
//  - time from the start of the window's construction to the end of its first polling
//    pass, two cameras (median and worst of several starts),
//  - resident memory of the process with eight cameras, after the cameras have run for
//    two seconds (and its peak).
// Run by hand: build/tests/bench_mainwindow

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "cycle/darorodava.h"
#include "cycle/pollingloop.h"
#include "support/benchstats.h"
#include "support/simcameras.h"
#include "support/workdir.h"
#include "uikit/dialoganswer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>

#include <cstdio>
#include <vector>

namespace {

std::vector<SimCameras::Camera> Cameras(int n)
{
    std::vector<SimCameras::Camera> cameras;
    for (int i = 0; i < n; ++i)
        cameras.push_back({7, QString("HK%1").arg(i, 7, 10, QChar('0')),
                           {UniformImage({1280, 1024}, 40 + 10 * i), UniformImage({1280, 1024}, 41 + 10 * i)}, true});
    return cameras;
}

// "VmRSS" or "VmHWM" of this process in MB.
double MemoryMb(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).simplified().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double StartToFirstPassMs()
{
    WorkDir wd;
    SimCameras sim(Cameras(2));
    QElapsedTimer clock;
    clock.start();
    auto* window = new DaRoRodava(nullptr);
    while (window->Polling()->passes == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (numCamera != 2)
        std::fprintf(stderr, "expected 2 cameras, %d opened\n", numCamera);
    delete window;
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("MOULD_PANEL");
    QApplication app(argc, argv);
    FillLanStr();
    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (auto& m : pMutex)
        m = new QMutex;
    SetDialogAnswerer([](QDialog*) { return 0; });

    // Memory first, in a process that has built nothing else yet.
    {
        WorkDir wd;
        const double bare = MemoryMb("VmRSS");
        SimCameras sim(Cameras(8));
        const double before = MemoryMb("VmRSS");
        auto* window = new DaRoRodava(nullptr);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        long frames = 0;
        for (int i = 0; i < 8; ++i)
            frames += window->state.frameCount[i];
        const double after = MemoryMb("VmRSS");
        std::printf("8 cameras 1280x1024 (%d opened, %ld frames taken in 2 s): resident %.0f MB, of which the window "
                    "%.0f MB, the simulated camera library %.0f MB, the rest of the process %.0f MB; peak %.0f MB\n",
                    numCamera, frames, after, after - before, before - bare, bare, MemoryMb("VmHWM"));
        delete window;
    }

    std::vector<double> starts;
    for (int i = 0; i < 7; ++i)
        starts.push_back(StartToFirstPassMs());
    std::printf("start-up to first polling pass, 2 cameras 1280x1024: median %.0f ms, worst %.0f ms (%zu starts)\n",
                Percentile(starts, 0.5), Percentile(starts, 1.0), starts.size());
    return 0;
}
