#pragma once

#include <QString>

// Texts of the kit that the UI catalogue has no entry for, in the three languages of
// the catalogue (0 simplified Chinese, 1 English, 2 traditional Chinese).
enum class KitText {
    ClockSetFailed,      // the system clock could not be set
    ClockSetRecord,      // operation record of a failed clock set, %1 the time asked for
    AccountWriteFailed,  // an account could not be written to its database
    RegionSaveFailed,        // the edited regions could not be stored; nothing was changed
    AutoRegionOneStage,      // automatic region: fewer than two stages to compare
    AutoRegionNoTemplate,    // automatic region: template 0 of stage 2 is not stored
    AutoRegionNoDifference,  // automatic region: the two templates do not differ
};

// The text in the language in force (gLan).
QString KitTr(KitText text);
QString KitTr(KitText text, int lan);
