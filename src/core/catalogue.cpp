#include "core/catalogue.h"

#include "core/wizardpara.h"

QString gaLanStr[2048][3];

void FillLanStr() {}

const QString& LanStr(int entry, int lan)
{
    static const QString empty;
    if (entry < 0 || entry >= 2048 || lan < 0 || lan > 2)
        return empty;
    return gaLanStr[entry][lan];
}

const QString& LanStr(int entry)
{
    return LanStr(entry, gLan);
}
