#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

class QObject;

// The program log, written through glog into one folder: every line is written at
// once, files are capped at 100 MB, logging stops on a full disk, nothing goes to
// standard error, and a fatal signal's dump lands in the same files (a stop, SIGTERM,
// is no fatal signal: it keeps the handling set before). Only the newest files of the
// folder are kept.
class GLog {
public:
    // Files kept in the folder at start.
    static constexpr int kKeptFiles = 49;

    GLog(const std::string& dir, char** argv, QObject* parent);
    ~GLog();

    // glog's failure writer: the crash dump lands in the glog files as INFO lines.
    static void SignalHandle(const char* data, std::size_t size);
};

// Deletes the oldest regular files of the folder (by modification time) until at
// most `keep` are left. Returns how many were deleted.
int PruneOldestFiles(const QString& dir, const QStringList& nameFilters, int keep);
