// What the production records cost the GUI thread, on a disk file of a fresh working
// directory:
//  - recording one judged result in the hourly statistics with 8 cameras x 8 stages in
//    use (81 rows; the file brought to the whole day's record in one transaction),
//  - recording one moulding cycle in the cycle-time store (open, insert, close).
// Reports the median, the 99th percentile and the worst sample in milliseconds.

#include "camera/cameraglobals.h"
#include "core/wizardpara.h"
#include "records/detectcyclesql.h"
#include "records/resstatisticsparam.h"
#include "support/benchstats.h"
#include "support/workdir.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

namespace {

using Clock = std::chrono::steady_clock;

void BM_StatisticsAddOneResult(benchmark::State& state)
{
    WorkDir wd;
    numCamera = 8;
    gDNum = 8;
    auto store = std::make_unique<ResStatisticsParam>();
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const int hour = QDateTime::currentDateTime().time().hour();
        const auto t0 = Clock::now();
        const bool saved = store->Add(hour, n % 7 != 0, n % 8, (n / 8) % 8);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!saved) {
            state.SkipWithError("result not written");
            break;
        }
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);
        ++n;
    }
    Report(state, samples);
}

void BM_CycleTimeInsert(benchmark::State& state)
{
    WorkDir wd(false);
    auto store = std::make_unique<DetectCycleSQL>();
    std::vector<double> samples;
    QDateTime start = QDateTime::currentDateTime();
    for (auto _ : state) {
        const detectCycleInfo info{start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), 12.3};
        const auto t0 = Clock::now();
        const bool stored = store->insertDate(info);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!stored) {
            state.SkipWithError("cycle not stored");
            break;
        }
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);
        start = start.addMSecs(12300);
    }
    Report(state, samples);
}

BENCHMARK(BM_StatisticsAddOneResult)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CycleTimeInsert)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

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
