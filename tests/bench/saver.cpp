// The result-image saver at 1280x1024: how long the cycle's thread can be held by the
// saver's copy out of a slot (the time pMutexSaveFail is held for one image), and one
// whole save (copy, prune a folder of 100 files, JPEG written, image handed on).

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <vector>

#include "core/globals.h"
#include "core/cycleglobals.h"
#include "cycle/cyclepaths.h"
#include "cycle/resultimagesaver.h"
#include "support/benchstats.h"
#include "support/workdir.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 1024;

// Everything here goes through globals that other code reads, so an instance must outlive whatever
// uses them; in SaveOneImage the saver is declared after it and is therefore destroyed first. Just
// the slot [0][0][0] gets a buffer and a folder.
struct Slots {
    QMutex mutex;
    QString dirs[8][8][2];
    Slots()
    {
        pMutexSaveFail = &mutex;
        gImageLen = kW * kH;
        gpFailImage[0][0][0] = new unsigned char[size_t(kW) * kH * 4];
        // The bytes run 0, 31, 62 up to 248, then wrap to 23, so the picture is not one flat grey.
        // Writing them also touches the whole buffer before any timing starts.
        for (size_t i = 0; i < size_t(kW) * kH * 4; ++i)
            gpFailImage[0][0][0][i] = static_cast<unsigned char>(i * 31);
        dirs[0][0][0] = CyclePaths::FailDir(1, 1, 0);
        CyclePaths::MakeDir(dirs[0][0][0]);
    }
    ~Slots()
    {
        delete[] gpFailImage[0][0][0];
        gpFailImage[0][0][0] = nullptr;
        pMutexSaveFail = nullptr;
    }
};

void SlotCopyUnderLock(benchmark::State& state)
{
    Slots bank;
    QImage image(kW, kH, QImage::Format_RGB32);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        // Started before the lock and read after the inner block, so the sample includes taking
        // and releasing the mutex, uncontended here.
        t.start();
        {
            QMutexLocker lock(pMutexSaveFail);
            std::memcpy(image.bits(), gpFailImage[0][0][0], size_t(kW) * kH * 4);
            gisSaveFail[0][0][0] = false;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(image.bits());
    }
    Report(state, ms);
}
BENCHMARK(SlotCopyUnderLock)->Unit(benchmark::kMillisecond);

void SaveOneImage(benchmark::State& state)
{
    WorkDir wd(false);
    Slots bank;
    ResultImageSaver::Sinks sinks;
    int handed = 0;
    // The sink does no work on the image, so the sample ends at the hand-over.
    sinks.disk = [&](const QString&, const QString&, const QImage&) { ++handed; };
    ResultImageSaver saver(kW, kH, 1, sinks);
    saver.SetFolders(bank.dirs);
    saver.cameras = 1;
    saver.stages = 1;
    saver.keepNg = 100;
    saver.keepOk = 100;
    std::vector<double> ms;
    for (auto _ : state) {
        // Raised again before the timer starts, so each timed scan finds an image waiting.
        gisSaveFail[0][0][0] = true;
        QElapsedTimer t;
        t.start();
        saver.Scan();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    Report(state, ms);
    state.counters["files"] = QDir(bank.dirs[0][0][0]).entryList({"*.jpg"}, QDir::Files).size();
}
// With 200 passes against a limit of 100 kept files, the folder can fill in the first half and the
// rest measure saving with pruning; the "files" counter shows what is left.
BENCHMARK(SaveOneImage)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
