#pragma once

#include "records/dayfilejournal.h"

#include <QString>
#include <QStringList>

// Puts a finished production day's statistics file into the archive as archiveFile, and
// emptyCopy (a whole empty day file made beside it) in its place. When the archive holds
// that date already (the clock went back over 08:00 and the same production date came
// round twice) the day's hourly counts are added to the archived ones, row by row, and
// the day's own rows are emptied in the same transaction: the day file stays in place,
// empty, and emptyCopy is not used. An archive is never written over. Nothing waits, and
// nothing is moved or written while another program has either file open in a
// transaction (see WithDayFileWhole): Held then, with *heldFile (when given) naming the
// file met held, Failed when the day could not be archived for another reason; the day
// file is left as it was in both cases.
DayFileStep ArchiveResStatisticsDay(const QString& dayFile, const QString& archiveFile,
                                    const QString& emptyCopy = QString(), QString* heldFile = nullptr);

// The archived production days of "./ResStatistics": the names of its "*.db" files
// without ".db", oldest first.
QStringList ArchivedStatisticsDays();
// The archive file of a day of that list.
QString ArchivedStatisticsFile(const QString& day);
