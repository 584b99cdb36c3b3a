#pragma once

#include <QString>
#include <QStringList>

// Puts a finished production day's statistics file into the archive as archiveFile.
// When the archive holds that date already (the clock went back over 08:00 and the same
// production date came round twice) the day's hourly counts are added to the archived
// ones, row by row, and the day file is removed once the sums are stored; an archive is
// never written over. False, with the day file left where it was, when the day could
// not be archived.
bool ArchiveResStatisticsDay(const QString& dayFile, const QString& archiveFile);

// The archived production days of "./ResStatistics": the names of its "*.db" files
// without ".db", oldest first.
QStringList ArchivedStatisticsDays();
// The archive file of a day of that list.
QString ArchivedStatisticsFile(const QString& day);
