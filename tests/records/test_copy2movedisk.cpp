// The image copier's worker: one at a time, however often it is started.

#include "records/copy2movedisk.h"

#include <QThreadPool>
#include <QtTest>

class TestCopy2MoveDisk : public QObject {
    Q_OBJECT
private slots:
    void startsOneWorkerUntilStopped()
    {
        Copy2MoveDisk* disk = Copy2MoveDisk::getInstance();
        QThreadPool* pool = QThreadPool::globalInstance();
        QCOMPARE(pool->activeThreadCount(), 0);

        disk->start();
        QVERIFY(disk->isRunning());
        QTRY_COMPARE(pool->activeThreadCount(), 1);
        // The worker is in its loop: it still counts as running, and a second start
        // (the settings screen's, say) finds it so.
        QVERIFY(disk->isRunning());
        disk->start();
        QCOMPARE(pool->activeThreadCount(), 1);

        disk->stop();
        QVERIFY(!disk->isRunning());

        // Stopped, it starts again.
        disk->start();
        QVERIFY(disk->isRunning());
        disk->stop();
        QVERIFY(!disk->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestCopy2MoveDisk)
#include "test_copy2movedisk.moc"
