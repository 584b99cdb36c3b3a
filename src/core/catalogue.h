#pragma once

#include <QString>

// The UI text catalogue: 2048 entries in three languages (0 simplified Chinese,
// 1 English, 2 traditional Chinese), filled once at start-up. An entry that is not
// filled is a null QString.
extern QString gaLanStr[2048][3];

// Fills the catalogue from the project's text table.
void FillLanStr();

// Entry n in the language in force (gLan); an empty text outside the table.
const QString& LanStr(int entry);
// Entry n in language lan; an empty text outside the table.
const QString& LanStr(int entry, int lan);
