// The removable-disk store on a scripted disk: queueing an image on the saver's thread
// (its 99th percentile reported as a counter), and pruning a day folder of 10,000 images.

#include "core/appclock.h"
#include "records/copy2movedisk.h"
#include "support/workdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const QByteArray kBlkid = "/dev/sda2: UUID=\"11-22\" TYPE=\"ext4\"\n/dev/sdb1: UUID=\"AB-CD\" TYPE=\"vfat\"\n";

void AddMapActqueue(benchmark::State& state)
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    Copy2MoveDisk disk;
    disk.find_movedisk();
    const QImage image(1280, 1024, QImage::Format_RGB32);
    disk.add_map_actqueue("/p/alarmimage/d/cam1", "000000", image);
    disk.writeNext();  // the day folder exists from here on, as after a day's first image
    std::vector<qint64> ns;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        disk.add_map_actqueue("/p/alarmimage/d/cam1", QString::number(n++ % 10), image);
        ns.push_back(t.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    state.counters["p99_us"] = ns.empty() ? 0.0 : ns[size_t(ns.size() * 0.99)] / 1000.0;
}
BENCHMARK(AddMapActqueue);

void PruneDayFolderOf10000(benchmark::State& state)
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    SetAppClock([] { return QDateTime(QDate(2024, 3, 7), QTime(10, 0)); });
    Copy2MoveDisk disk;
    disk.setSaveDays(1);
    disk.find_movedisk();
    const QImage image(64, 48, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        const QString old = wd.file("sandbox/mnt/monitor_22/20240301/d/cam1/");
        QDir().mkpath(old);
        for (int i = 0; i < 10000; ++i) {
            QFile f(old + QString::number(i) + ".jpg");
            f.open(QIODevice::WriteOnly);
            f.write("jpeg");
        }
        QDir(wd.file("sandbox/mnt/monitor_22/20240307")).removeRecursively();
        disk.add_map_actqueue("/p/alarmimage/d/cam1", "000001", image);
        state.ResumeTiming();
        disk.writeNext();  // makes today's folder and prunes the old day
    }
    SetAppClock({});
}
BENCHMARK(PruneDayFolderOf10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
