// The removable-disk image store on a scripted disk: the sandbox's blkid answer inserts
// and pulls it, its /proc/mounts says what is mounted, its /mnt is the disk.

#include "core/appclock.h"
#include "records/copy2movedisk.h"
#include "records/diskexport.h"
#include "records/removabledisk.h"
#include "support/filesizelimit.h"
#include "support/glogcapture.h"
#include "support/workdir.h"

#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

namespace {

const QByteArray kSystem = "/dev/sda2: UUID=\"11-22\" TYPE=\"ext4\" PARTUUID=\"9a-01\"\n";
const QByteArray kDisk = "/dev/sdb1: LABEL=\"STICK\" UUID=\"1234-ABCD\" TYPE=\"vfat\"\n";

// The folder id of kSystem's line: the later PARTUUID token decides.
const QString kPanelFolder = QStringLiteral("sandbox/mnt/monitor_01/");

QImage Filled(QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

int MntMounts(const WorkDir& wd)
{
    return int(wd.readText("sandbox/proc/mounts").count(QStringLiteral(" /mnt ")));
}

// The clock fixed for one test and put back afterwards.
class ClockAt {
public:
    explicit ClockAt(const QDateTime& at) : now(at) { SetAppClock([this] { return now; }); }
    ~ClockAt() { SetAppClock({}); }
    QDateTime now;
};

}  // namespace

class TestCopy2MoveDisk : public QObject {
    Q_OBJECT
private slots:
    void blkidRules_data();
    void blkidRules();
    void startsOneWorkerUntilStopped();
    void insertCopyPull();
    void queueBoundAndSameTarget();
    void fullDiskLeavesNoHalfImage();
    void pruningKeepsNewestDaysOnly_data();
    void pruningKeepsNewestDaysOnly();
    void exportUnmountNeverWritesIntoBareMnt();
    void exportRefusals();
};

void TestCopy2MoveDisk::blkidRules_data()
{
    QTest::addColumn<QByteArray>("blkid");
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QStringList>("findAU");
    QTest::addColumn<QString>("diskId");
    QTest::newRow("no ext4") << kDisk << QStringList() << QStringList() << QString();
    QTest::newRow("system + stick") << QByteArray("/dev/sda2: UUID=\"1234-ABCD\" TYPE=\"ext4\"\n" + kDisk)
                                    << QStringList{"/dev/sdb1"} << QStringList{"/dev/sdb1"} << "ABCD";
    QTest::newRow("own disk vfat") << QByteArray(kSystem + "/dev/sda5: TYPE=\"vfat\"\n") << QStringList()
                                   << QStringList() << "01";
    QTest::newRow("two candidates")
        << QByteArray(kSystem + "/dev/sdc1: TYPE=\"ntfs\"\n" + kDisk) << QStringList{"/dev/sdc1", "/dev/sdb1"}
        << QStringList{"/dev/sdc1", "/dev/sdb1"} << "01";
    QTest::newRow("vfat before ext4") << QByteArray(kDisk + kSystem) << QStringList{"/dev/sdb1"} << QStringList()
                                      << "01";
    QTest::newRow("zero byte ends the list")
        << QByteArray(kSystem + QByteArray(1, '\0') + kDisk) << QStringList() << QStringList() << "01";
}

void TestCopy2MoveDisk::blkidRules()
{
    QFETCH(QByteArray, blkid);
    const QStringList lines = BlkidLines(blkid);
    QTEST(StoreCandidates(lines), "store");
    QTEST(FindAUCandidates(lines), "findAU");
    QTEST(DiskIdFrom(lines), "diskId");
}

void TestCopy2MoveDisk::startsOneWorkerUntilStopped()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    Copy2MoveDisk* disk = Copy2MoveDisk::getInstance();
    QThreadPool* pool = QThreadPool::globalInstance();
    QCOMPARE(pool->activeThreadCount(), 0);

    disk->start();
    QVERIFY(disk->isRunning());
    QTRY_COMPARE(pool->activeThreadCount(), 1);
    // A second start (the settings screen's, say) finds the worker running.
    disk->start();
    QCOMPARE(pool->activeThreadCount(), 1);
    disk->stop();
    QVERIFY(!disk->isRunning());
    disk->start();
    QVERIFY(disk->isRunning());
    disk->stop();
    QVERIFY(!disk->isRunning());
}

void TestCopy2MoveDisk::insertCopyPull()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    wd.writeText("sandbox/host-answers/blkid", kSystem);
    Copy2MoveDisk disk;
    QCOMPARE(disk.diskId(), QStringLiteral("01"));
    QSignalSpy states(&disk, &Copy2MoveDisk::diskStateChange);
    disk.start();
    QTRY_VERIFY(disk.passCount() >= 2);
    QCOMPARE(states.count(), 0);

    wd.writeText("sandbox/host-answers/blkid", kSystem + kDisk);
    QTRY_COMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).toBool(), true);
    QCOMPARE(disk.mountPath(), QStringLiteral("/mnt"));
    disk.add_map_actqueue("/home/panel/alarmimage/2024-03-07/cam1", "000017_NG", Filled(Qt::red));
    const QString image = kPanelFolder + "20240307/2024-03-07/cam1/000017_NG.jpg";
    QTRY_VERIFY(QFile::exists(wd.file(image)));
    QCOMPARE(QImage(wd.file(image)).size(), QSize(64, 48));

    // Stopped and started with the disk still in: no second "inserted".
    disk.stop();
    const int passes = disk.passCount();
    disk.start();
    QTRY_VERIFY(disk.passCount() >= passes + 3);
    QCOMPARE(states.count(), 1);

    // Pulled: one "lost", every mount of /mnt undone, nothing queued any more.
    wd.writeText("sandbox/host-answers/blkid", kSystem);
    QTRY_COMPARE(states.count(), 2);
    QCOMPARE(states.at(1).at(0).toBool(), false);
    QCOMPARE(MntMounts(wd), 0);
    QCOMPARE(disk.queuedCount(), 0);
    QVERIFY(disk.mountPath().isEmpty());
    disk.add_map_actqueue("/x/alarmimage/d/cam1", "000018_NG", Filled(Qt::red));
    QCOMPARE(disk.queuedCount(), 0);
    disk.stop();
}

void TestCopy2MoveDisk::queueBoundAndSameTarget()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    wd.writeText("sandbox/host-answers/blkid", kSystem + kDisk);
    Copy2MoveDisk disk;
    disk.find_movedisk();
    QCOMPARE(disk.mountPath(), QStringLiteral("/mnt"));
    QCOMPARE(MntMounts(wd), 1);
    // A second step trusts the confirmed mount: no second mount.
    disk.find_movedisk();
    QCOMPARE(MntMounts(wd), 1);

    disk.add_map_actqueue("/a/alarmimage/d/cam1", "000001", Filled(Qt::red));
    disk.add_map_actqueue("/a/alarmimage/d/cam1", "000001", Filled(Qt::blue));
    QCOMPARE(disk.queuedCount(), 1);
    QVERIFY(disk.writeNext());
    const QImage written(wd.file(kPanelFolder + "20240307/d/cam1/000001.jpg"));
    QVERIFY(qBlue(written.pixel(10, 10)) > 200 && qRed(written.pixel(10, 10)) < 50);

    for (int i = 0; i < 12; ++i)
        disk.add_map_actqueue("/a/alarmimage/d/cam2", QString::number(100 + i), Filled(Qt::green));
    QCOMPARE(disk.queuedCount(), 11);
    // Written in key order, one per pass; the twelfth was dropped.
    QVERIFY(disk.writeNext());
    QVERIFY(QFile::exists(wd.file(kPanelFolder + "20240307/d/cam2/100.jpg")));
    QCOMPARE(disk.queuedCount(), 10);

    // A pass that finds the disk gone empties the queue and unmounts.
    wd.writeText("sandbox/host-answers/blkid", kSystem);
    disk.pass();
    QCOMPARE(disk.queuedCount(), 0);
    QCOMPARE(MntMounts(wd), 0);
}

void TestCopy2MoveDisk::fullDiskLeavesNoHalfImage()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    wd.writeText("sandbox/host-answers/blkid", kSystem + kDisk);
    Copy2MoveDisk disk;
    disk.find_movedisk();
    QCOMPARE(disk.mountPath(), QStringLiteral("/mnt"));
    disk.add_map_actqueue("/a/alarmimage/d/cam1", "000001", Filled(Qt::red));
    {
        // The disk takes the first bytes of the image, then no more; the lost image is logged.
        GlogCapture log;
        FileSizeLimit full(200);
        QVERIFY(full.isValid());
        QVERIFY(!disk.writeNext());
        QCOMPARE(log.Matching({"E ", "20240307/d/cam1/000001.jpg", "could not be written"}).size(), 1);
    }
    const QString folder = wd.file(kPanelFolder + "20240307/d/cam1");
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCopy2MoveDisk::pruningKeepsNewestDaysOnly_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("left");  // day folders left, besides the others
    QTest::newRow("keep 3 of 5") << 3 << QStringList{"20240305", "20240306", "20240307"};
    QTest::newRow("keep 0: today stays") << 0 << QStringList{"20240307"};
    QTest::newRow("keep 31") << 31
                             << QStringList{"20240301", "20240302", "20240305", "20240306", "20240307"};
}

void TestCopy2MoveDisk::pruningKeepsNewestDaysOnly()
{
    QFETCH(int, keep);
    QFETCH(QStringList, left);
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    wd.writeText("sandbox/host-answers/blkid", kSystem + kDisk);
    // Folders on the stick that are not day folders, some named to run or split a shell line.
    const QStringList others{"x; touch PWN", "a b", "backup", "2024030", "20241399"};
    for (const char* day : {"20240301", "20240302", "20240305", "20240306"})
        wd.writeText(kPanelFolder + day + "/d/cam1/000001.jpg", "jpeg");
    for (const QString& other : others)
        wd.writeText(kPanelFolder + other + "/keep.txt", "mine");
    Copy2MoveDisk disk;
    disk.setSaveDays(keep);
    disk.find_movedisk();
    // The first image of today makes today's folder and prunes.
    disk.add_map_actqueue("/a/alarmimage/d/cam1", "000001", Filled(Qt::red));
    QVERIFY(disk.writeNext());

    QStringList expected = left + others;
    expected.sort();
    QStringList found = QDir(wd.file(kPanelFolder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(found, expected);
    for (const QString& other : others)
        QCOMPARE(wd.readText(kPanelFolder + other + "/keep.txt"), QStringLiteral("mine"));
    QVERIFY(!QFile::exists(wd.file("PWN")));
    QVERIFY(!QFile::exists(wd.file(kPanelFolder + "PWN")));
}

void TestCopy2MoveDisk::exportUnmountNeverWritesIntoBareMnt()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    wd.writeText("sandbox/host-answers/blkid", kSystem + kDisk);
    Copy2MoveDisk disk;
    QSignalSpy states(&disk, &Copy2MoveDisk::diskStateChange);
    disk.pass();
    QCOMPARE(states.count(), 1);

    // An export mounts the disk itself, takes its file there and unmounts /mnt.
    QCOMPARE(FindAU(), QStringLiteral("/mnt"));
    wd.writeText("cnt_net/cycle.xlsx", "workbook");
    const DiskExport done = ExportToDisk("cnt_net/cycle.xlsx");
    QVERIFY(done.ok);
    QCOMPARE(done.target, QStringLiteral("/mnt/cycle.xlsx"));
    QCOMPARE(wd.readText("sandbox/mnt/cycle.xlsx"), QStringLiteral("workbook"));
    QVERIFY(!QFile::exists(wd.file("cnt_net/cycle.xlsx")));
    QCOMPARE(MntMounts(wd), 0);

    // The store's image waits for its disk rather than going into the bare /mnt.
    disk.add_map_actqueue("/a/alarmimage/d/cam1", "000001", Filled(Qt::red));
    QCOMPARE(disk.queuedCount(), 1);
    QVERIFY(!disk.writeNext());
    QCOMPARE(disk.queuedCount(), 1);
    const QString image = wd.file(kPanelFolder + "20240307/d/cam1/000001.jpg");
    QVERIFY(!QFile::exists(image));
    // The next pass mounts it again, without a loss reported, and writes.
    disk.pass();
    QCOMPARE(MntMounts(wd), 1);
    QVERIFY(QFile::exists(image));
    QCOMPARE(states.count(), 1);
}

void TestCopy2MoveDisk::exportRefusals()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);
    wd.writeText("sandbox/host-answers/blkid", kSystem + kDisk);
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("cnt_net/book.xlsx", "workbook");

    // No disk mounted: the bare /mnt gets nothing.
    QVERIFY(!ExportToDisk("cnt_net/book.xlsx").ok);
    QVERIFY(!QFile::exists(wd.file("sandbox/mnt/book.xlsx")));

    // A disk that refuses the file (here: a folder stands in its way): no success, the
    // working copy stays, the disk is unmounted.
    QCOMPARE(FindAU(), QStringLiteral("/mnt"));
    wd.writeText("sandbox/mnt/book.xlsx/inside", "x");
    QVERIFY(!ExportToDisk("cnt_net/book.xlsx").ok);
    QCOMPARE(wd.readText("cnt_net/book.xlsx"), QStringLiteral("workbook"));
    QCOMPARE(MntMounts(wd), 0);

    // Never the program's own folder, nor a folder at all.
    for (const QString& source : {QStringLiteral("."), QString(), wd.path(), QStringLiteral("cnt_net")}) {
        QCOMPARE(FindAU(), QStringLiteral("/mnt"));
        QVERIFY(!ExportToDisk(source).ok);
        QVERIFY(QFile::exists(wd.file("cnt_net/book.xlsx")));
    }
    // Without a disk FindAU finds none.
    wd.writeText("sandbox/host-answers/blkid", kSystem);
    QVERIFY(FindAU().isEmpty());
}

QTEST_GUILESS_MAIN(TestCopy2MoveDisk)
#include "test_copy2movedisk.moc"
