/*
 * Drives a child process through its pipes with blocking waits: commands go out as lines, and
 * reports are read until one has the wanted prefix. The destructor first asks for a normal end and
 * kills only if that fails.
 */
#include "support/lineprocess.h"

#include <QDeadlineTimer>

LineProcess::~LineProcess()
{
    if (process.state() != QProcess::NotRunning && !Stop()) {
        process.kill();
        process.waitForFinished();
    }
}

bool LineProcess::Start(const QString& program, const QStringList& args)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    return process.waitForStarted(kEventWaitMs);
}

void LineProcess::Send(const QString& command)
{
    process.write((command + '\n').toUtf8());
    process.waitForBytesWritten(kEventWaitMs);
}

QString LineProcess::WaitForLine(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Buffered lines are searched before the deadline and process state are looked at, so the
        // last report of an ended process is still found.
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

bool LineProcess::Stop()
{
    if (process.state() == QProcess::NotRunning)
        return true;
    Send(QStringLiteral("quit"));
    // A child reading to the end of its input sees it here.
    process.closeWriteChannel();
    return process.waitForFinished(kEventWaitMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
