/*
 * Looks a cavity's name up with a fresh query on each valid call and answers from one array of 16
 * names, which all camera slots share and which keeps its content when the query yields no row.
 */
#include "camera/editcavitywidget.h"

#include <QSqlQuery>
#include <QVariant>

#include "camera/cameraglobals.h"

EditCavitywidget::EditCavitywidget(QSqlDatabase database) : db(std::move(database)) {}

QString EditCavitywidget::getResult(int camera, int cavity)
{
    if (cavity < 0 || cavity >= 16)
        return {};
    if (camera >= 0 && camera < numCamera && db.isOpen()) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select CavityName from CavityName_table where Camera=?"));
        query.addBindValue(QStringLiteral("Camera%1").arg(camera));
        if (query.exec() && query.next()) {
            const QStringList words = query.value(0).toString().split(QLatin1Char(' '));
            // A row with fewer than 16 words blanks the remaining places.
            for (int i = 0; i < 16; ++i)
                names[i] = i < words.size() ? words[i] : QString();
        }
    }
    return names[cavity];
}
