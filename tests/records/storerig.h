#pragma once

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/wizardpara.h"

#include <QDateTime>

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
