#include "records/dayfilejournal.h"

#include <QSqlQuery>

void UseWriteAhead(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}

bool CloseWhole(QSqlDatabase& db)
{
    bool whole = true;
    if (db.isOpen()) {
        QSqlQuery q(db);
        whole = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next() &&
                q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
    }
    db.close();
    return whole;
}
