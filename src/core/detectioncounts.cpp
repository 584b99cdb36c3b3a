/*
 * Keeps two sets of eight counters as sixteen decimal numbers on one line, all[i] followed by
 * fail[i], so only a number's position ties it to its slot.
 */
#include "core/detectioncounts.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

constexpr qint64 kLargestCount = 100000000;

}  // namespace

void ReadDetectionCounts(const QString& path, int all[8], int fail[8])
{
    qint64 values[16] = {};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream in(&file);
        for (qint64& v : values) {
            in >> v;
            // The first number that cannot be read ends the loop, leaving it and all later ones 0;
            // a value out of range is zeroed alone and reading goes on.
            if (in.status() != QTextStream::Ok) {
                v = 0;
                break;
            }
            if (v < 0 || v > kLargestCount)
                v = 0;
        }
    }
    for (int i = 0; i < 8; ++i) {
        all[i] = int(values[2 * i]);
        fail[i] = int(values[2 * i + 1]);
    }
}

bool WriteDetectionCounts(const QString& path, const int all[8], const int fail[8])
{
    QByteArray line;
    for (int i = 0; i < 8; ++i)
        line += QByteArray::number(all[i]) + ' ' + QByteArray::number(fail[i]) + ' ';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(line);
    // A failed write() also makes commit() return false, so this one result covers both.
    return file.commit();
}
