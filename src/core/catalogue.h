#pragma once

#include <QByteArray>
#include <QString>

// The UI text catalogue: 2048 entries in three languages (0 simplified Chinese,
// 1 English, 2 traditional Chinese), filled once at start-up. An entry that is not
// filled is a null QString.
extern QString gaLanStr[2048][3];

// The font the panel draws every text in; it holds every character of the catalogue.
inline constexpr char kPanelFontFamily[] = "WenQuanYi Micro Hei";

// Fills the catalogue from the project's text table (compiled into the program).
void FillLanStr();

// Entry n in the language in force (gLan); an empty text outside the table.
const QString& LanStr(int entry);
// Entry n in language lan; an empty text outside the table.
const QString& LanStr(int entry, int lan);

// Reads a text table (the format stands at the head of resources/catalogue/catalogue.tsv)
// into table, 2048 entries by 3 languages, writing only the cells the table fills.
// Stops at the first malformed line and returns false with its line number and the
// reason in error.
bool ParseLanTable(const QByteArray& data, QString (*table)[3], QString* error);
