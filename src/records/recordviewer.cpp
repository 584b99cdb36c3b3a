#include "records/recordviewer.h"

#include "core/catalogue.h"
#include "records/dayrowsmodel.h"

#include <QFileInfo>

QStringList RecordDays(const QString& recordDay, const QDir& recordDir)
{
    QStringList days{recordDay};
    const QStringList archives =
        recordDir.entryList({QStringLiteral("*.db")}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = archives.crbegin(); it != archives.crend(); ++it) {
        // A day file of RECORD.db's own day (the clock went back over it) is merged by
        // the next day change; until then the entry of the day is RECORD.db's.
        const QString day = QString(*it).remove(QStringLiteral(".db"));
        if (!days.contains(day))
            days << day;
    }
    return days;
}

bool OpenRecordArchive(QSqlDatabase& connection, const QDir& recordDir, const QString& day)
{
    connection.close();
    const QString file = QStringLiteral("%1//%2.db").arg(recordDir.absolutePath(), day);
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    connection.setDatabaseName(file);
    return QFileInfo(file).isFile() && connection.open();
}

DayRowsModel* RecordDayModel(const QSqlDatabase& db, QObject* parent)
{
    DayRowsModel::Layout layout;
    layout.table = QStringLiteral("RECORD");
    layout.columns = QStringList{QStringLiteral("recordtime"), QStringLiteral("recordpassword"), QStringLiteral("remarks")};
    for (int column = 0; column < 3; ++column)
        layout.headers << LanStr(288 + column);
    // Latest first by the entry's time; entries of one second in the order written.
    layout.keys = QStringList{QStringLiteral("COALESCE(recordtime, '')"), QStringLiteral("rowid")};
    layout.descending = true;
    return new DayRowsModel(db, std::move(layout), parent);
}
