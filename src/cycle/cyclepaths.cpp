/*
 * Builds the cycle's folder names and finds the next free image number from the files already
 * there, so numbering continues after a restart.
 */
#include "cycle/cyclepaths.h"

#include <QDir>

namespace CyclePaths {

// Example: camera 2, stage 1, kind 0 gives "./alarmimage/camera2/detect1/NG". Any kind other than
// 0 means OK.
QString FailDir(int camera, int stage, int kind)
{
    return QStringLiteral("./alarmimage/camera%1/detect%2/%3")
        .arg(camera)
        .arg(stage)
        .arg(kind == 0 ? QStringLiteral("NG") : QStringLiteral("OK"));
}

QString TemplateDir(int camera, int stage)
{
    return QStringLiteral("./cammer%1%2").arg(camera).arg(stage);
}

QString OriginalDir(int camera, int stage)
{
    return QStringLiteral("./originalimage/cammer%1%2").arg(camera).arg(stage);
}

bool MakeDir(const QString& dir)
{
    return QDir().mkpath(dir);
}

qint64 NextImageNo(const QStringList& dirs)
{
    qint64 highest = 0;
    for (const QString& dir : dirs) {
        const QStringList names =
            QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        if (names.isEmpty())
            continue;
        // Names begin with a ten-digit zero-padded number, so the last in name order
        // holds the folder's highest.
        bool ok = false;
        // Example: a last name beginning "0000000042_" gives 42, so the result is at least 43. A
        // last name without a leading number makes its folder count as empty.
        const qint64 number = names.last().section(QLatin1Char('_'), 0, 0).toLongLong(&ok);
        if (ok && number > highest)
            highest = number;
    }
    return highest + 1;
}

}  // namespace CyclePaths
