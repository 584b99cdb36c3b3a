#include "core/glog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <glog/logging.h>

int PruneOldestFiles(const QString& dir, const QStringList& nameFilters, int keep)
{
    // glog's "<program>.<LEVEL>" links point at the newest files; they are not logs.
    QFileInfoList files =
        QDir(dir).entryInfoList(nameFilters, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time);
    int deleted = 0;
    while (files.size() > keep) {
        if (QFile::remove(files.last().absoluteFilePath()))
            ++deleted;
        files.removeLast();
    }
    return deleted;
}

GLog::GLog(const std::string& dir, char** argv, QObject*)
{
    FLAGS_log_dir = dir;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 100;
    FLAGS_stop_logging_if_full_disk = true;
    FLAGS_logtostderr = false;
    google::InitGoogleLogging(argv[0]);
    // After the program name is known, or glog names its "latest file" links "UNKNOWN".
    google::SetLogFilenameExtension("log");
    // A stop by the system (SIGTERM) is no failure: glog would report it as a crash. The
    // handling the program set for it before stays.
    struct sigaction stop {};
    ::sigaction(SIGTERM, nullptr, &stop);
    google::InstallFailureSignalHandler();
    ::sigaction(SIGTERM, &stop, nullptr);
    google::InstallFailureWriter(&GLog::SignalHandle);
    PruneOldestFiles(QString::fromStdString(dir), {QStringLiteral("*")}, kKeptFiles);
}

GLog::~GLog()
{
    google::ShutdownGoogleLogging();
}

void GLog::SignalHandle(const char* data, std::size_t size)
{
    // Runs inside the signal handler, possibly on top of an interrupted malloc: the text
    // is not copied onto the heap (a copy hung the program on a SIGTERM at start-up).
    LOG(INFO).write(data, static_cast<std::streamsize>(size));
}
