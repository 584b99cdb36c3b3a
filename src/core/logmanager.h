#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

// The interface version: the message log's header and the settings screen's title bar.
inline constexpr char kInterfaceVersion[] = "15.19.2.75";

// The message log: every Qt message of any thread, written to
// "<program folder>/RECORD/LOG/<start time>_log.txt" while the log setting is on.
class LogManager : public QObject {
    Q_OBJECT
public:
    // Log files of earlier runs kept at start (one is deleted per start above it).
    static constexpr int kKeptFiles = 49;

    // Names this run's file, makes the folder, installs the message handler and
    // deletes the oldest earlier file when there are too many. `folder` replaces the
    // program's own "RECORD/LOG" folder (tests).
    explicit LogManager(QObject* parent = nullptr, const QString& folder = QString());

    static LogManager* instance();
    static void outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    static LogManager* __instance;
    static QString __CurTaskPath;  // the log folder
    static QString __CurName;      // this run's file name, "yyyyMMdd_HHmmss_log.txt"
};

// One line of the message log: "[W 2024/05/06-07:08:09.123] text\n".
QByteArray MessageLogLine(QtMsgType type, const QDateTime& time, const QString& text);
// First line of a new log file.
QByteArray MessageLogHeader(const QDateTime& time);

// The log file shared by every thread: writes whole lines one at a time, creates the
// file with a header when it does not exist (also when it was deleted while in use)
// and drops a line it cannot write.
class MessageLogFile {
public:
    // Returns false when the line was dropped.
    bool append(const QString& path, const QByteArray& line, const QByteArray& header);

private:
    QMutex mutex;
    QFile file;
};
