#include "core/wholefile.h"

#include <QSaveFile>

bool WriteFileWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk takes only part of is seen here: a buffered
    // one would lose that error on its way to the commit.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() &&
           file.commit();
}
