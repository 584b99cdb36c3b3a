// The cycle-time export of a year, as the viewer runs it: 365 archived day files of
// 4,320 cycles each (one every 20 s), the query file the viewer writes for that range,
// and the export tool "./cnt_net/xls" started in the working directory. Reports the
// tool's wall time per run, its processor time per run (user and system; less bent by
// other work on the machine) and its peak resident memory.
//
// CYCLE_EXPORT_TOOL=<path> runs another build of the tool on the same files.

#include "records/cycleexport.h"
#include "support/workdir.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <sys/resource.h>

namespace {

constexpr int kDays = 365;
constexpr int kCyclesPerDay = 4320;

bool MakeDayFile(const QString& file, const QDate& date)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        if (db.open() && db.transaction()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS detect_cycle(idx INTEGER PRIMARY KEY,"
                                       "roundstart VARCHAR(32) NOT NULL,roundtime VARCHAR(32) NOT NULL)")) &&
                 q.prepare(QStringLiteral("INSERT INTO detect_cycle (roundstart, roundtime) VALUES (?, ?)"));
            const QDateTime start(date, QTime(0, 0, 3, 250));
            for (int i = 0; ok && i < kCyclesPerDay; ++i) {
                q.addBindValue(start.addSecs(20 * i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
                q.addBindValue(QString::number(19.5 + (i % 11) / 10.0));
                ok = q.exec();
            }
            ok = db.commit() && ok;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

void BM_CycleExportYear(benchmark::State& state)
{
    WorkDir wd;
    const QDate last = QDate(2024, 12, 31);
    const QDate first = last.addDays(-(kDays - 1));
    QDir().mkpath(QStringLiteral("DetectCycle"));
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (!MakeDayFile(QStringLiteral("DetectCycle/%1.db").arg(d.toString(QStringLiteral("yyyy-MM-dd"))), d)) {
            state.SkipWithError("day file not made");
            return;
        }
    }
    if (!WriteCycleQueries(QStringLiteral("sql.txt"), QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59)))) {
        state.SkipWithError("sql.txt not written");
        return;
    }
    const QString tool = qEnvironmentVariableIsSet("CYCLE_EXPORT_TOOL") ? qEnvironmentVariable("CYCLE_EXPORT_TOOL")
                                                                        : wd.file(QStringLiteral("cnt_net/xls"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(wd.path());
        const auto t0 = std::chrono::steady_clock::now();
        process.start(tool, {});
        const bool done = process.waitForFinished(600000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!done || !process.readAll().contains("export finished")) {
            state.SkipWithError("the tool did not finish the export");
            return;
        }
        for (const QString& book : QDir(wd.file(QStringLiteral("cnt_net"))).entryList({QStringLiteral("*.xlsx")}))
            QFile::remove(wd.file(QStringLiteral("cnt_net/") + book));
    }
    // The largest child this process has waited for: the tool.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["tool_peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    state.counters["tool_cpu_s"] = (seconds(usage.ru_utime) + seconds(usage.ru_stime)) / double(state.iterations());
    state.counters["cycles"] = double(kDays) * kCyclesPerDay;
}

BENCHMARK(BM_CycleExportYear)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FLAGS_minloglevel = google::GLOG_ERROR;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
