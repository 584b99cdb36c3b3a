#pragma once

#include <QString>

// count.txt: for cameras 0..7 the detection count and the NG count, each in decimal
// followed by one blank, on one line without line end.

// A missing file loads every count as 0; missing numbers load as 0, and so does any
// value outside 0..100000000.
void ReadDetectionCounts(const QString& path, int all[8], int fail[8]);

// Replaces the file as a whole, so a power cut mid-write leaves the previous counts.
// False when it could not be written.
bool WriteDetectionCounts(const QString& path, const int all[8], const int fail[8]);
