#pragma once

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/wizardpara.h"

#include <QDateTime>
#include <QFile>

// The clock and the camera and stage counts the stores go by, set for one test and
// put back when it ends, also when a check fails half-way.
class StoreRig {
public:
    StoreRig(int cameras, int stages, const QDateTime& start)
        : savedCameras(numCamera), savedStages(gDNum), now(start)
    {
        numCamera = cameras;
        gDNum = stages;
        SetAppClock([this] { return now; });
    }
    ~StoreRig()
    {
        SetAppClock({});
        numCamera = savedCameras;
        gDNum = savedStages;
    }
    StoreRig(const StoreRig&) = delete;
    StoreRig& operator=(const StoreRig&) = delete;

    void set(const QDateTime& time) { now = time; }

private:
    int savedCameras;
    int savedStages;
    QDateTime now;
};

inline QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// What a program killed while it held a day file open leaves behind: the file and its
// write-ahead log as they are now, kept under other names until the holder is gone.
inline bool KeepAsKilled(const QString& file)
{
    QFile::remove(file + ".killed");
    QFile::remove(file + ".killed-wal");
    return QFile::copy(file, file + ".killed") && QFile::copy(file + "-wal", file + ".killed-wal");
}

inline bool PutBackKilled(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + suffix);
    return QFile::rename(file + ".killed", file) && QFile::rename(file + ".killed-wal", file + "-wal");
}
