/*
 * Turns Qt messages into lines of a text file. Constructing a LogManager sets the folder and file
 * name before it installs outputMessage, because the handler builds its path from those two
 * statics. A message that passes the setting is stamped once and handed to a single
 * MessageLogFile, whose mutex keeps lines of different threads from mixing.
 */
#include "core/logmanager.h"

#include "core/appclock.h"
#include "core/wizardpara.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>

namespace {

QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy/MM/dd-HH:mm:ss.zzz"));
}

char levelLetter(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg: return 'W';
    case QtCriticalMsg: return 'E';
    case QtFatalMsg: return 'F';
    default: return 'I';
    }
}

}  // namespace

LogManager* LogManager::__instance = nullptr;
QString LogManager::__CurTaskPath;
QString LogManager::__CurName;

QByteArray MessageLogLine(QtMsgType type, const QDateTime& time, const QString& text)
{
    return ('[' + QString(QChar::fromLatin1(levelLetter(type))) + ' ' + timeText(time) + "] " + text + '\n').toUtf8();
}

QByteArray MessageLogHeader(const QDateTime& time)
{
    return (QStringLiteral("create newlog version ") + QLatin1String(kInterfaceVersion) + ' ' + timeText(time) + '\n').toUtf8();
}

bool MessageLogFile::append(const QString& path, const QByteArray& line, const QByteArray& header)
{
    QMutexLocker locker(&mutex);
    // A QFile must not be given another name while it is open, so a new path closes the old file
    // first.
    if (file.fileName() != path) {
        file.close();
        file.setFileName(path);
    }
    // Checked for every line, because on Linux a deleted file still accepts writes through its
    // open handle and the lines would vanish with it.
    if (!QFile::exists(path)) {
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        file.write(header);
    } else if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    const bool written = file.write(line) == line.size();
    file.flush();
    return written;
}

LogManager::LogManager(QObject* parent, const QString& folder) : QObject(parent)
{
    __instance = this;
    __CurTaskPath = folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/RECORD/LOG") : folder;
    __CurName = AppNow().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral("_log.txt");
    QDir().mkpath(__CurTaskPath);
    qInstallMessageHandler(&LogManager::outputMessage);
    // One file per start, so a folder with far too many shrinks by one each start.
    const QFileInfoList files = QDir(__CurTaskPath)
                                    .entryInfoList({QStringLiteral("*_log.txt")},
                                                   QDir::Files | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    // QDir::Time lists the newest first and Reversed turns that round, so first() is the least
    // recently modified file. With 50 matches one goes and 49 stay.
    if (files.size() > kKeptFiles)
        QFile::remove(files.first().absoluteFilePath());
}

LogManager* LogManager::instance()
{
    return __instance;
}

void LogManager::outputMessage(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Messages that arrive before the settings exist are dropped too.
    if (!gpWPara || gpWPara->enable_log == 0)
        return;
    const QDateTime now = AppNow();
    const QByteArray line = MessageLogLine(type, now, msg);
    // Never destroyed: threads may still log while the process exits.
    static MessageLogFile* const log = new MessageLogFile;
    log->append(__CurTaskPath + '/' + __CurName, line, MessageLogHeader(now));
}
