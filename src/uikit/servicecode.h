#pragma once

#include <QDateTime>
#include <QString>

// The fixed service code of the panel.
inline const QString kFixedServiceCode = QStringLiteral("2716");

// The 10-digit service code of the hour `when` falls in (local time). It is built from
// the fixed code and the date and hour, never stored, and changes every full hour:
//   d = the eight digits of "yyMMddHH";
//   digit i (0..7) = (d[i] + k[i mod 4] + i) mod 10, with k the digits of the fixed code;
//   digits 8 and 9 = (7 x (sum of digits 0..7) + 27) mod 100, written with two digits.
QString ServiceCode(const QDateTime& when);
