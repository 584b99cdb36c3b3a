/*
 * Merges the host's command log into a seam's list of calls and offers file, clock and log
 * helpers. Saw pulls the log before adding its own entry, so commands keep their place between the
 * calls.
 */
#include "support/scriptedseam.h"

#include "core/appclock.h"
#include "platform/host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

void ScriptedSeam::Pull()
{
    QFile log(Host::commandLogPath());
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    // The whole log is read each time, and logLines skips what was taken before.
    for (int i = logLines; i < lines.size(); ++i)
        seen << lines[i].section(' ', 2);  // after the date and the time
    logLines = int(lines.size());
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // On failure QVERIFY marks the test failed but leaves only this function; the caller runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

ScopedAppClock::ScopedAppClock(QDateTime when)
{
    SetAppClock([when] { return when; });
}

ScopedAppClock::~ScopedAppClock()
{
    SetAppClock({});
}

void CheckNothingRan()
{
    QFile log(Host::commandLogPath());
    // Without a log, no command was recorded and the check passes.
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (const QString& line : QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QString how = line.section(' ', 2, 2);
        const QString program = line.section(' ', 3, 3);
        static const QStringList machine{"reboot", "init", "date", "hwclock", "./tsc", "sync", "umount"};
        if (machine.contains(program))
            QCOMPARE(how, QStringLiteral("not-run"));
    }
}

