#pragma once

#include <QByteArray>
#include <QString>

// Puts bytes into the file path whole: written beside it, synced and then renamed over
// it, so that a program ended or a disk filled during the write leaves the file as it
// was. False, with the file as it was, when any of it failed (a write cut short too).
bool WriteFileWhole(const QString& path, const QByteArray& bytes);
