#pragma once

#include "core/wizardpara.h"
#include "records/resstatisticsparam.h"
#include "records/storerig.h"
#include "vision/imageglobals.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

// The statistics store of a fresh working directory as the main window holds it
// (gpResStatisticsParam), the clock, cameras and stages, the screen size and the system
// function the screen goes by; everything put back when the test ends.
class StatisticsRig {
public:
    StatisticsRig(int cameras, int stages, const QDateTime& start, int systemFunction = 0, QSize screen = {1920, 1080})
        : store(cameras, stages, start), savedPara(gpWPara), savedW(gShowW), savedH(gShowH)
    {
        para.system_function = systemFunction;
        gpWPara = &para;
        gShowW = screen.width();
        gShowH = screen.height();
        stats = std::make_unique<ResStatisticsParam>();
        gpResStatisticsParam = stats.get();
    }
    ~StatisticsRig()
    {
        gpResStatisticsParam = nullptr;
        stats.reset();
        gpWPara = savedPara;
        gShowW = savedW;
        gShowH = savedH;
    }
    StatisticsRig(const StatisticsRig&) = delete;
    StatisticsRig& operator=(const StatisticsRig&) = delete;

    void set(const QDateTime& time) { store.set(time); }
    ResStatisticsParam* operator->() const { return stats.get(); }

private:
    StoreRig store;
    WizardPara para;
    WizardPara* savedPara;
    int savedW;
    int savedH;
    std::unique_ptr<ResStatisticsParam> stats;
};

// An archived production day: a copy of the empty day file with the given rows set
// (name -> value1 (OK hours), value2 (NG hours), as stored).
inline bool WriteArchivedDay(const QString& date, const QMap<QString, QPair<QString, QString>>& rows)
{
    QDir().mkpath(QStringLiteral("ResStatistics"));
    const QString file = QStringLiteral("ResStatistics/%1.db").arg(date);
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral("ResStatisticsNULL.db"), file))
        return false;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (auto it = rows.cbegin(); ok && it != rows.cend(); ++it) {
            q.prepare(QStringLiteral("UPDATE resstatistics SET value1 = ?, value2 = ? WHERE name = ?"));
            q.addBindValue(it->first);
            q.addBindValue(it->second);
            q.addBindValue(it.key());
            ok = q.exec() && q.numRowsAffected() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// 24 stored hours with the given counts (hour -> count), the rest 0.
inline QString StoredHours(std::initializer_list<std::pair<int, int>> counts)
{
    QList<int> hours(24, 0);
    for (auto [hour, n] : counts)
        hours[hour] = n;
    QString text;
    for (int n : hours)
        text += QString::number(n) + QLatin1Char(' ');
    return text;
}
