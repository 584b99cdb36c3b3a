#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The delivered hardware's description, as the files "conf.txt" and "confnext.txt" hold
// it: one entry a line, key and value apart by a tab, underscores shown as blanks.
using ConfigurationEntries = QList<QPair<QString, QString>>;

// The file of each page of the hardware display, in the working directory.
inline constexpr char kConfigurationFile[] = "conf.txt";
inline constexpr char kConfigurationNextFile[] = "confnext.txt";
// The entry whose value is the live camera count.
inline constexpr char kConfigurationCountKey[] = "Count";

// Bounds of what a description may hold: the rest of a longer file is not read.
inline constexpr qint64 kConfigurationMaxBytes = 64 * 1024;
inline constexpr int kConfigurationMaxEntries = 100;

// The entries of a description, in file order: empty lines skipped; a line cut at every
// tab, the first field the key, the second the value (empty without a tab), further
// fields ignored; every underscore a blank. At most kConfigurationMaxEntries.
ConfigurationEntries ParseConfiguration(const QString& text);

// Reads a description file into entries (left empty when the file does not open);
// true when it opened. Only its first kConfigurationMaxBytes are read.
bool ReadConfigurationFile(const QString& path, ConfigurationEntries& entries);

// An entry without a value is a heading, shown in cyan; the others in yellow.
inline bool IsConfigurationHeading(const QPair<QString, QString>& entry)
{
    return entry.second.isEmpty();
}

// What the "Count" entry shows: the cameras in use while a camera interface is in use,
// else 0 (no camera opened: simulation images), whatever the count holds.
QString ConfigurationCameraCount(int cameraId, int cameras);
