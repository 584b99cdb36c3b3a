#include "records/recordviewer.h"

#include "core/catalogue.h"

#include <QFileInfo>
#include <QSqlTableModel>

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

QSqlTableModel* RecordDayModel(const QSqlDatabase& db, QObject* parent)
{
    auto* model = new QSqlTableModel(parent, db);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setTable(QStringLiteral("RECORD"));
    model->setSort(0, Qt::DescendingOrder);
    model->select();
    for (int column = 0; column < 3; ++column)
        model->setHeaderData(column, Qt::Horizontal, LanStr(288 + column), Qt::EditRole);
    return model;
}
