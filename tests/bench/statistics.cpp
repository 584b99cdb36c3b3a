// What the statistics screen costs the GUI thread, 8 cameras x 8 stages in use:
//  - the workbook export of a month (today + 30 archived days) and of a year (today +
//    364), every day file full of counts, read from disk files of a fresh working
//    directory and written to the working folder (the copy to the disk is not counted),
//  - checkUpdate after a counted result while the screen shows today, alone and with
//    the page's repaint.
// Reports the median, the 99th percentile and the worst sample in milliseconds.

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "records/camerastatisticswidget.h"
#include "records/myxls.h"
#include "records/resstatisticsparam.h"
#include "records/statisticswidget.h"
#include "support/benchstats.h"
#include "support/workdir.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

namespace {

using Clock = std::chrono::steady_clock;

// A day file with counts in every row, copied as the archive's days before today.
bool MakeArchive(int days)
{
    const QString full = QStringLiteral("full.db");
    if (!QFile::copy(QStringLiteral("ResStatisticsNULL.db"), full))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(full);
        if (!db.open())
            return false;
        QString hours;
        for (int h = 0; h < 24; ++h)
            hours += QString::number(100 + h) + QLatin1Char(' ');
        QSqlQuery q(db);
        q.exec(QStringLiteral("UPDATE resstatistics SET value1 = '%1', value2 = '%1'").arg(hours));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    QDir().mkpath(QStringLiteral("ResStatistics"));
    const QDate today = QDate::currentDate();
    for (int d = 1; d <= days; ++d) {
        const QString name = QStringLiteral("ResStatistics/%1.db").arg(today.addDays(-d).toString("yyyy-MM-dd"));
        if (!QFile::copy(full, name))
            return false;
    }
    return true;
}

void ExportDays(benchmark::State& state)
{
    WorkDir wd;
    numCamera = 8;
    gDNum = 8;
    auto store = std::make_unique<ResStatisticsParam>();
    for (int c = 0; c < 8; ++c)
        store->Add(9, true, c, c);
    if (!MakeArchive(int(state.range(0)))) {
        state.SkipWithError("archive not made");
        return;
    }
    Myxls writer;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool written = writer.ImportRes("book.xlsx");
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!written) {
            state.SkipWithError("workbook not written");
            break;
        }
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);
    }
    Report(state, samples);
}

void CheckUpdate(benchmark::State& state)
{
    const bool repaint = state.range(0) != 0;
    WorkDir wd;
    numCamera = 8;
    gDNum = 8;
    gShowW = 1920;
    gShowH = 1080;
    WizardPara para;
    gpWPara = &para;
    gpResStatisticsParam = new ResStatisticsParam;
    {
        StatisticsWidget screen(nullptr);
        screen.show();
        // Camera 1's product stage, as an operator would watch it.
        screen.cameraTabs()->setCurrentIndex(2);
        QApplication::processEvents();
        std::vector<double> samples;
        int n = 0;
        for (auto _ : state) {
            gpResStatisticsParam->m_countAll.camera[1].detect[0].ok[9] = ++n;
            const auto t0 = Clock::now();
            screen.checkUpdate();
            if (repaint)
                screen.cameraTab(2)->currentWidget()->repaint();
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            state.SetIterationTime(s);
            samples.push_back(s * 1000.0);
        }
        Report(state, samples);
    }
    delete gpResStatisticsParam;
    gpResStatisticsParam = nullptr;
    gpWPara = nullptr;
}

BENCHMARK(ExportDays)->Name("StatisticsExportMonth")->Arg(30)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportDays)->Name("StatisticsExportYear")->Arg(364)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckUpdate)->Name("StatisticsCheckUpdate")->Arg(0)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckUpdate)->Name("StatisticsCheckUpdateRepaint")->Arg(1)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FLAGS_minloglevel = google::GLOG_ERROR;
    FillLanStr();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
