#include "support/simboardprocess.h"

#include <QDeadlineTimer>

SimBoardProcess::~SimBoardProcess()
{
    if (process.state() != QProcess::NotRunning && !Stop()) {
        process.kill();
        process.waitForFinished();
    }
}

bool SimBoardProcess::Start(const QString& linkPath)
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(MOULD_TOOLS_DIR "/iosim"), {QStringLiteral("--link"), linkPath});
    if (!process.waitForStarted(5000))
        return false;
    pty = WaitForLine(QStringLiteral("pty "), 5000).mid(4);
    link = WaitForLine(QStringLiteral("link "), 5000).mid(5);
    return !pty.isEmpty() && !link.isEmpty();
}

void SimBoardProcess::Send(const QString& command)
{
    process.write((command + '\n').toUtf8());
    process.waitForBytesWritten(1000);
}

QString SimBoardProcess::WaitForLine(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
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

bool SimBoardProcess::Stop()
{
    if (process.state() == QProcess::NotRunning)
        return true;
    Send(QStringLiteral("quit"));
    process.closeWriteChannel();
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
