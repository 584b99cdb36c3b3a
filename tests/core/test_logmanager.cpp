// The message log: Qt messages of every thread in one file per run while the log
// setting is on, with a fixed clock.

#include "core/appclock.h"
#include "core/logmanager.h"
#include "core/wizardpara.h"

#include <QtTest>

#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// The milliseconds appear in header and message lines but not in the file name, which stops at
// seconds.
const QDateTime kStart(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
const QByteArray kHeader = "create newlog version 15.19.2.75 2024/05/06-07:08:09.123\n";

// A file that can't be opened reads as empty, so a comparison with expected text fails instead of
// stopping here.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes a small file with a chosen age. The flush must precede setFileTime: buffered bytes written
// at close would set the modification time to now. A failed QVERIFY returns from this helper only,
// though the test is still marked as failed.
void touch(const QString& path, const QDateTime& modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old\n");
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

}  // namespace

// Each test builds a LogManager on a fresh folder and then logs through the ordinary Qt calls. The
// tests share process-wide state, namely the settings object, the clock and the message handler,
// so init and cleanup reset what a test changes.
class TestLogManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gpWPara = new WizardPara;
        SetAppClock([] { return kStart; });
    }

    void init()
    {
        // The new folder is created before the old one is released, so two tests in a row can't
        // get the same path.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        gpWPara->enable_log = 1;
        // Qt returns the current handler only when another is installed, so it is swapped out and
        // put straight back to learn what cleanup must restore.
        previous = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(previous);
    }

    void cleanup()
    {
        qInstallMessageHandler(previous);
    }

    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");
        // Debug and info share the letter I; only warning, critical and fatal have letters of
        // their own.
        QTest::newRow("debug") << int(QtDebugMsg) << "camera 1 open"
                               << QByteArray("[I 2024/05/06-07:08:09.123] camera 1 open\n");
        QTest::newRow("info") << int(QtInfoMsg) << "x" << QByteArray("[I 2024/05/06-07:08:09.123] x\n");
        QTest::newRow("warning") << int(QtWarningMsg) << "x" << QByteArray("[W 2024/05/06-07:08:09.123] x\n");
        QTest::newRow("critical") << int(QtCriticalMsg) << "x" << QByteArray("[E 2024/05/06-07:08:09.123] x\n");
        QTest::newRow("fatal") << int(QtFatalMsg) << "x" << QByteArray("[F 2024/05/06-07:08:09.123] x\n");
        QTest::newRow("utf-8") << int(QtDebugMsg) << QStringLiteral("相机断开")
                               << QByteArray("[I 2024/05/06-07:08:09.123] 相机断开\n");
        QTest::newRow("empty") << int(QtDebugMsg) << "" << QByteArray("[I 2024/05/06-07:08:09.123] \n");
    }

    // Calls the formatting functions directly, with no handler involved. That is what allows a
    // fatal row, since qFatal would end the test process.
    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        QCOMPARE(MessageLogLine(QtMsgType(type), kStart, text), line);
        QCOMPARE(MessageLogHeader(kStart), kHeader);
    }

    // The run's file is named by the start time, made at the first message written
    // while the setting is on, and starts with the header.
    void writesOnlyWhileOn()
    {
        new LogManager(this, folder->path());
        QCOMPARE(LogManager::__CurName, QStringLiteral("20240506_070809_log.txt"));
        QCOMPARE(LogManager::__CurTaskPath, folder->path());
        const QString file = folder->filePath("20240506_070809_log.txt");

        gpWPara->enable_log = 0;
        qDebug("dropped");
        qWarning("dropped too");
        QVERIFY(!QFile::exists(file));
        // Neither the start nor a dropped message may leave a file behind, under this name or
        // another.
        QVERIFY(QDir(folder->path()).entryList(QDir::Files).isEmpty());

        gpWPara->enable_log = 1;
        qWarning("first");
        qDebug("second");
        // The setting is read at each message, so switching it takes effect without a new
        // LogManager.
        gpWPara->enable_log = 0;
        qDebug("after switching off");
        QCOMPARE(readAll(file), kHeader + "[W 2024/05/06-07:08:09.123] first\n"
                                          "[I 2024/05/06-07:08:09.123] second\n");
    }

    // A file deleted while the program runs comes back with a header.
    void deletedFileRecreated()
    {
        new LogManager(this, folder->path());
        const QString file = folder->filePath(LogManager::__CurName);
        qDebug("before");
        QVERIFY(QFile::remove(file));
        qDebug("after");
        // The text logged before the removal is gone with the file. The header shows that the file
        // was started anew, and the next check that it isn't repeated for later messages.
        QCOMPARE(readAll(file), kHeader + "[I 2024/05/06-07:08:09.123] after\n");
        qDebug("more");
        QCOMPARE(readAll(file), kHeader + "[I 2024/05/06-07:08:09.123] after\n"
                                          "[I 2024/05/06-07:08:09.123] more\n");
    }

    // A message that can't be written is lost for good: it neither recreates the folder nor is
    // kept for later. Logging resumes by itself once the folder exists again, with a header and
    // without the lost line.
    void dropsWhenFolderIsGone()
    {
        new LogManager(this, folder->path());
        QVERIFY(QDir(folder->path()).removeRecursively());
        qDebug("lost");
        QVERIFY(!QFile::exists(folder->filePath(LogManager::__CurName)));
        QVERIFY(QDir().mkpath(folder->path()));
        qDebug("next");
        QCOMPARE(readAll(folder->filePath(LogManager::__CurName)), kHeader + "[I 2024/05/06-07:08:09.123] next\n");
    }

    // Each start deletes at most one earlier file, the oldest, above 49.
    void keepRule_data()
    {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("left");
        // A larger backlog is not cut down to 49 at once: 60 files become 59, whereas 50 become
        // 49.
        QTest::newRow("60 files") << 60 << 59;
        QTest::newRow("50 files") << 50 << 49;
        QTest::newRow("49 files") << 49 << 49;
        QTest::newRow("none") << 0 << 0;
    }

    void keepRule()
    {
        QFETCH(int, present);
        QFETCH(int, left);
        const QDateTime base(QDate(2023, 1, 1), QTime(12, 0));
        // Names sort against their age, so the rule must go by modification time.
        for (int i = 0; i < present; ++i)
            touch(folder->filePath(QStringLiteral("%1_log.txt").arg(1000 - i)), base.addSecs(3600 * i));
        // Older than every log, this file would be the first to go if the rule looked at age
        // without the name pattern.
        touch(folder->filePath("notes.txt"), base.addYears(-1));
        // A folder whose name fits the pattern must be neither counted nor deleted. In the row
        // with 49 files, counting it would make 50 and cost a log.
        QVERIFY(QDir().mkpath(folder->filePath("old_log.txt")));

        new LogManager(this, folder->path());
        const QStringList logs = QDir(folder->path()).entryList({"*_log.txt"}, QDir::Files);
        QCOMPARE(logs.size(), left);
        // The file made with i = 0 has the earliest time and is named 1000_log.txt, so that is the
        // one to be missing.
        if (present > left)
            QVERIFY(!logs.contains("1000_log.txt"));
        QVERIFY(QFile::exists(folder->filePath("notes.txt")));
        QVERIFY(QFileInfo(folder->filePath("old_log.txt")).isDir());

        qDebug("new run");
        // The run's own file comes after the clean-up and adds one: 49 becomes 50, and a folder of
        // 60 goes to 59 and back to 60.
        QCOMPARE(QDir(folder->path()).entryList({"*_log.txt"}, QDir::Files).size(), left + 1);
    }

    // Four threads writing at once leave whole lines only.
    void concurrentWritersWholeLines()
    {
        new LogManager(this, folder->path());
        constexpr int kThreads = 4;
        constexpr int kLines = 400;
        const QString payload(300, QChar('x'));
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The captures are copies because t changes while earlier threads are already running.
            threads.emplace_back(QThread::create([t, payload] {
                for (int i = 0; i < kLines; ++i)
                    qDebug().noquote() << QStringLiteral("t%1 n%2 %3").arg(t).arg(i).arg(payload);
            }));
            threads.back()->start();
        }
        // All writers must have ended before the file is read, or the line count would depend on
        // timing.
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));

        const QList<QByteArray> lines = readAll(folder->filePath(LogManager::__CurName)).split('\n');
        QCOMPARE(lines.size(), kThreads * kLines + 2);  // header, lines, empty tail
        QCOMPARE(lines.first() + '\n', kHeader);
        QVERIFY(lines.last().isEmpty());
        // Anchored at both ends with exactly 300 x, so a line that was cut short or mixed with
        // another thread's doesn't match.
        const QRegularExpression whole(QStringLiteral("^\\[I 2024/05/06-07:08:09\\.123\\] t(\\d) n(\\d+) x{300}$"));
        QSet<QString> seen;
        for (int i = 1; i < lines.size() - 1; ++i) {
            const QRegularExpressionMatch m = whole.match(QString::fromUtf8(lines.at(i)));
            QVERIFY2(m.hasMatch(), lines.at(i).left(80).constData());
            seen.insert(m.captured(1) + '/' + m.captured(2));
        }
        // Thread and message number together identify a line. 1600 different pairs in 1600 lines
        // mean that none was lost or written twice.
        QCOMPARE(seen.size(), kThreads * kLines);
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
    QtMessageHandler previous = nullptr;
};

QTEST_GUILESS_MAIN(TestLogManager)
#include "test_logmanager.moc"
