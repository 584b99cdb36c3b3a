// The program log's set-up. glog is set up once per process, so every case runs the
// glogprobe helper in a process of its own.

#include "buildpaths.h"

#include "support/workdir.h"

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

struct ProbeRun {
    bool crashed = false;
    QByteArray standardError;
};

// signo: a signal the probe raises after its lines; 0 none.
ProbeRun runProbe(const QString& folder, const QStringList& lines, int signo = 0)
{
    QProcess p;
    QStringList args{folder};
    args << lines;
    if (signo != 0)
        args << QStringLiteral("--signal") << QString::number(signo);
    p.start(QStringLiteral(MOULD_TOOLS_DIR "/glogprobe"), args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::CrashExit, p.readAllStandardError()};
}

// glog's own files of the folder (not its "<program>.INFO" links).
QFileInfoList logFiles(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
}

}  // namespace

class TestGLog : public QObject {
    Q_OBJECT

private slots:
    // The start leaves the newest 49 files of the folder, by modification time.
    void keepsNewest_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("left");
        QTest::newRow("60 files") << 60 << 49;
        QTest::newRow("50 files") << 50 << 49;
        QTest::newRow("49 files") << 49 << 49;
        QTest::newRow("3 files") << 3 << 3;
    }

    void keepsNewest()
    {
        QFETCH(int, present);
        QFETCH(int, left);
        QTemporaryDir dir;
        const QDateTime base(QDate(2023, 1, 1), QTime(12, 0));
        QStringList newest;
        for (int i = 0; i < present; ++i) {
            // Names sort against age: the rule must go by modification time.
            const QString name = QStringLiteral("f%1.log").arg(1000 - i);
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(base.addSecs(60 * i), QFileDevice::FileModificationTime));
            if (i >= present - left)
                newest << name;
        }
        QVERIFY(QDir().mkpath(dir.filePath("sub")));

        const ProbeRun run = runProbe(dir.path(), {});
        QVERIFY(!run.crashed);
        QStringList kept;
        for (const QFileInfo& fi : logFiles(dir.path()))
            kept << fi.fileName();
        newest.sort();
        QCOMPARE(kept, newest);
        QVERIFY(QFileInfo(dir.filePath("sub")).isDir());
    }

    // Lines reach the file at once, named with the "log" extension, and nothing is
    // copied to standard error.
    void linesWrittenAtOnce()
    {
        QTemporaryDir dir;
        const ProbeRun run = runProbe(dir.path(), {"2.5.0 release", "相机 1 打开"});
        QVERIFY(!run.crashed);
        const QFileInfoList files = logFiles(dir.path());
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().fileName().contains(".INFO."));
        QVERIFY(files.first().fileName().endsWith("log"));
        QVERIFY(QFileInfo(dir.filePath("glogprobe.INFO")).isSymLink());
        QCOMPARE(GlogFileMessages(files.first().filePath()), QStringList({"2.5.0 release", "相机 1 打开"}));
        QVERIFY2(!run.standardError.contains("release"), run.standardError.constData());
    }

    // A fatal signal's dump lands in the log files. A stop (SIGTERM) is no crash: glog
    // reports none, the handling set before stays (here the default, which ends the probe).
    void crashDumpInLog_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addColumn<QString>("dump");  // the dump's line; empty: no dump at all
        QTest::newRow("SIGSEGV") << int(SIGSEGV) << "*** SIGSEGV";
        QTest::newRow("SIGABRT") << int(SIGABRT) << "*** SIGABRT";
        QTest::newRow("SIGBUS") << int(SIGBUS) << "*** SIGBUS";
        QTest::newRow("SIGTERM") << int(SIGTERM) << "";
    }

    void crashDumpInLog()
    {
        QFETCH(int, signo);
        QFETCH(QString, dump);
        QTemporaryDir dir;
        const ProbeRun run = runProbe(dir.path(), {"before the signal"}, signo);
        QVERIFY(run.crashed);
        const QFileInfoList files = logFiles(dir.path());
        QCOMPARE(files.size(), 1);
        const QStringList lines = GlogFileMessages(files.first().filePath());
        QCOMPARE(lines.value(0), QStringLiteral("before the signal"));
        if (dump.isEmpty())
            QCOMPARE(lines, QStringList{QStringLiteral("before the signal")});
        else
            QVERIFY2(lines.filter(QRegularExpression("^" + QRegularExpression::escape(dump))).size() == 1,
                     qPrintable(lines.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestGLog)
#include "test_glog.moc"
