// The statistics screen and its workbook export, for the demo:
//   statsdemo <working directory> <screenshot folder>
// Counts two production days of simulated moulding cycles (two cameras, product and
// mould stage, the clock stepped through yesterday's day and today up to now, so that
// yesterday is archived at 08:00 as on the panel), opens the statistics screen as the
// main screen's button does, saves pictures of the all-camera tab and of a camera tab in
// both screen classes (yesterday also while another program holds its file), and exports
// the workbook to the scripted removable disk.
// Runs offscreen; never outside the sandbox.

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/pixmaps.h"
#include "core/wizardpara.h"
#include "platform/host.h"
#include "records/camerastatisticswidget.h"
#include "records/myxls.h"
#include "records/resstatisticsparam.h"
#include "records/statisticswidget.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/messagebox.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

namespace {

// One judged stage per camera every cycle; NG now and then, more of them at night.
void CountCycles(ResStatisticsParam& store, QDateTime& clock, const QDateTime& until)
{
    QRandomGenerator random(7);
    while (clock < until) {
        const int hour = clock.time().hour();
        const int ngIn = hour >= 20 || hour < 8 ? 12 : 25;
        for (int camera = 0; camera < 2; ++camera)
            for (int stage = 0; stage < 2; ++stage)
                store.Add(hour, random.bounded(ngIn) != 0, camera, stage);
        clock = clock.addSecs(150 + random.bounded(60));
    }
}

void Save(QWidget* widget, const QString& file)
{
    QCoreApplication::processEvents();
    widget->grab().save(file);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3 || Host::isPanel()) {
        std::fprintf(stderr, "usage: statsdemo <working directory> <screenshot folder> (outside the panel)\n");
        return 2;
    }
    const QString shots = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    FillLanStr();
    LoadPixmaps();
    QDir().mkpath(QStringLiteral("./ResStatistics"));

    numCamera = 2;
    gDNum = 2;
    WizardPara para;
    para.system_function = 0;
    gpWPara = &para;

    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.time().hour() < 8 ? now.date().addDays(-1) : now.date();
    QDateTime clock(today.addDays(-1), QTime(8, 0));
    SetAppClock([&clock] { return clock; });
    auto* store = new ResStatisticsParam;
    gpResStatisticsParam = store;
    CountCycles(*store, clock, now);
    clock = now;

    Myxls writer;
    gpMyxls = &writer;
    int shown = 0;
    for (const QSize screen : {QSize(1920, 1080), QSize(1024, 768)}) {
        gShowW = screen.width();
        gShowH = screen.height();
        StatisticsWidget statistics(nullptr);
        statistics.Open();
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        Save(&statistics, shots + QStringLiteral("/statistics-all-%1.png").arg(size));
        statistics.cameraTabs()->setCurrentIndex(1);
        statistics.cameraTab(1)->setCurrentIndex(1);
        Save(&statistics, shots + QStringLiteral("/statistics-camera1-%1.png").arg(size));
        // Yesterday, archived at 08:00 this morning: both shifts full.
        QListWidget* days = statistics.dayList();
        days->setCurrentRow(1);
        emit days->itemClicked(days->item(1));
        Save(&statistics, shots + QStringLiteral("/statistics-camera1-yesterday-%1.png").arg(size));
        // Yesterday again while another program holds its file: the screen says so at
        // once instead of waiting or showing zeros.
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("statsdemo-holder"));
            holder.setDatabaseName(QStringLiteral("./ResStatistics/%1.db").arg(today.addDays(-1).toString(Qt::ISODate)));
            if (holder.open() && QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
                emit days->itemClicked(days->item(1));
                Save(&statistics, shots + QStringLiteral("/statistics-camera1-held-%1.png").arg(size));
                QSqlQuery(holder).exec(QStringLiteral("COMMIT"));
            }
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("statsdemo-holder"));
        days->setCurrentRow(0);
        emit days->itemClicked(days->item(0));
        ++shown;
        if (screen.width() > 1024)
            continue;
        // Export on the scripted disk the disk demo put in.
        QString told;
        SetDialogAnswerer([&told](QDialog* box) {
            if (qobject_cast<ChooseBox*>(box))
                return 1;
            if (auto* warn = qobject_cast<WarnBox*>(box))
                told = warn->text();
            return 0;
        });
        statistics.exportButton()->click();
        SetDialogAnswerer({});
        std::printf("statistics demo: two days of simulated cycles, %d screen pictures; the export said \"%s\" "
                    "(workbooks on the disk: %s)\n",
                    shown * 4, told.toUtf8().constData(),
                    QDir(Host::systemPath(QStringLiteral("/mnt")))
                        .entryList({QStringLiteral("*.xlsx")}, QDir::Files)
                        .join(' ')
                        .toUtf8()
                        .constData());
        std::fflush(stdout);
        gpMyxls = nullptr;
        gpResStatisticsParam = nullptr;
        delete store;
        SetAppClock({});
        return told == LanStr(147) ? 0 : 1;
    }
    return 1;
}
