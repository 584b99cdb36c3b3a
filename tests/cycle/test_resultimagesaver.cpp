// The result-image saver over real folders: flags raised on synthetic images become
// numbered JPEG files in their camera and stage folders, both images of one judgement go
// to the NG folder, keep counts prune the oldest files only, slots outside the cameras
// and stages in use are never looked at, a file that cannot be written is logged and not
// announced while the disk store still gets the image; a write cut short (a kill, a full
// disk) leaves nothing under an image's name; the thread saves on its own.
#include <QtTest>

#include <QMutex>

#include "core/globals.h"
#include "core/cycleglobals.h"
#include "cycle/cyclepaths.h"
#include "cycle/resultimagesaver.h"
#include "cycle/savefialimagethread.h"
#include "support/filesizelimit.h"
#include "support/glogcapture.h"
#include "support/workdir.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

// Result-image slots of two cameras x two stages with a colour per slot, put back on
// destruction; the folders as the main window makes them.
struct SlotRig {
    WorkDir wd{false};
    QString failDir[8][8][2];
    int savedLen = gImageLen;
    QMutex* savedMutex = pMutexSaveFail;
    QMutex mutex;
    QStringList disk;          // "dir|name" of each image the store got
    QList<QRgb> diskPixel;     // the image's first pixel
    QStringList alarmPics;
    QStringList statistics;
    QList<int> pauses;
    bool linkUsable = true;
    QDateTime clock{QDate(2026, 12, 12), QTime(17, 5, 1, 250)};

    SlotRig()
    {
        gImageLen = kW * kH;
        pMutexSaveFail = &mutex;
        for (int c = 0; c < 2; ++c) {
            for (int s = 0; s < 2; ++s) {
                for (int k = 0; k < 2; ++k) {
                    failDir[c][s][k] = CyclePaths::FailDir(c + 1, s + 1, k);
                    CyclePaths::MakeDir(failDir[c][s][k]);
                    gpFailImage[c][s][k] = new unsigned char[kW * kH * 4];
                    Fill(c, s, k, qRgb(40 + 100 * k, 30 * c, 200 - 60 * s));
                }
            }
        }
    }
    ~SlotRig()
    {
        for (auto& camera : gpFailImage)
            for (auto& stage : camera)
                for (unsigned char*& image : stage) {
                    delete[] image;
                    image = nullptr;
                }
        for (auto& camera : gisSaveFail)
            for (auto& stage : camera)
                stage[0] = stage[1] = false;
        gImageLen = savedLen;
        pMutexSaveFail = savedMutex;
    }
    void Fill(int c, int s, int k, QRgb colour)
    {
        auto* px = reinterpret_cast<quint32*>(gpFailImage[c][s][k]);
        std::fill(px, px + kW * kH, colour);
    }
    ResultImageSaver::Sinks Sinks()
    {
        ResultImageSaver::Sinks s;
        s.disk = [this](const QString& dir, const QString& name, const QImage& image) {
            disk << dir + "|" + name;
            diskPixel << image.pixel(0, 0);
        };
        s.linkUsable = [this] { return linkUsable; };
        s.sendAlarmPic = [this](const QString& path) { alarmPics << path; };
        s.sendStatistics = [this](const QString& path) { statistics << path; };
        s.pause = [this](int ms) {
            pauses << ms;
            clock = clock.addMSecs(ms);
        };
        s.now = [this] { return clock; };
        return s;
    }
    std::unique_ptr<ResultImageSaver> Saver(qint64 next = 1, int keepNg = 5, int keepOk = 5)
    {
        auto saver = std::make_unique<ResultImageSaver>(kW, kH, next, Sinks());
        saver->SetFolders(failDir);
        saver->cameras = 2;
        saver->stages = 2;
        saver->keepNg = keepNg;
        saver->keepOk = keepOk;
        return saver;
    }
    static void Raise(int c, int s, int k) { gisSaveFail[c][s][k] = true; }
    QStringList Jpegs(int c, int s, int k) const
    {
        return QDir(failDir[c][s][k]).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    }
    QStringList AllFiles(int c, int s, int k) const
    {
        return QDir(failDir[c][s][k]).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// What the file seam throws to stand for the end of the process in the middle of a write.
struct Killed {};

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
           std::abs(qBlue(a) - qBlue(b)) < 12;
}

}  // namespace

class TestResultImageSaver : public QObject {
    Q_OBJECT
private slots:
    void fileNames();
    void foldersByPendingKinds_data();
    void foldersByPendingKinds();
    void keepCountsPruneTheOldest_data();
    void keepCountsPruneTheOldest();
    void slotsOutsideUseAreNotLooked();
    void unwritableFolder();
    void writeCutShort_data();
    void writeCutShort();
    void threadSavesOnItsOwn();
};

void TestResultImageSaver::fileNames()
{
    QCOMPARE(ResultImageSaver::FileName(1, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6))),
             QString("0000000001_2026-01-02_03.04.05.006"));
    QCOMPARE(ResultImageSaver::FileName(12345678901LL, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))),
             QString("12345678901_2026-12-31_23.59.59.999"));
}

void TestResultImageSaver::foldersByPendingKinds_data()
{
    QTest::addColumn<bool>("ng");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("ngFiles");
    QTest::addColumn<int>("okFiles");
    QTest::addColumn<QList<int>>("pauses");
    QTest::newRow("NG only") << true << false << 1 << 0 << QList<int>{200};
    QTest::newRow("OK only: the OK folder") << false << true << 0 << 1 << QList<int>{200};
    QTest::newRow("both: the NG folder, long pause after the first") << true << true << 2 << 0
                                                                     << QList<int>{1000, 200};
}

void TestResultImageSaver::foldersByPendingKinds()
{
    QFETCH(bool, ng);
    QFETCH(bool, ok);
    QFETCH(int, ngFiles);
    QFETCH(int, okFiles);
    QFETCH(QList<int>, pauses);
    SlotRig rig;
    auto saver = rig.Saver(41);
    if (ng)
        rig.Raise(1, 1, 0);
    if (ok)
        rig.Raise(1, 1, 1);
    QCOMPARE(saver->Scan(), ngFiles + okFiles);
    QCOMPARE(rig.pauses, pauses);
    QCOMPARE(rig.Jpegs(1, 1, 0).size(), ngFiles);
    QCOMPARE(rig.Jpegs(1, 1, 1).size(), okFiles);
    QVERIFY(!gisSaveFail[1][1][0] && !gisSaveFail[1][1][1]);
    QCOMPARE(saver->NextImageNo(), qint64(41 + ngFiles + okFiles));

    // The first file: number 41 and the time of saving; the image read back.
    const int folderKind = ng ? 0 : 1;
    const QString first = rig.Jpegs(1, 1, folderKind).first();
    QCOMPARE(first, QString("0000000041_2026-12-12_17.05.01.250.jpg"));
    const QString dir = QDir(rig.failDir[1][1][folderKind]).absolutePath();
    QVERIFY(!dir.contains("//"));
    const QImage back(dir + "/" + first);
    QVERIFY(Near(back.pixel(kW / 2, kH / 2), qRgb(ng ? 40 : 140, 30, 140)));
    // Each image went to the disk store and the link with the same folder and name.
    QCOMPARE(rig.disk.first(), dir + "|" + first.chopped(4));
    QCOMPARE(rig.alarmPics.first(), dir + "/" + first);
    QCOMPARE(rig.statistics.first(),
             QString("./alarmimage/camera2/detect2/%1/%2").arg(ng ? "NG" : "OK", first));
    QCOMPARE(rig.alarmPics.size(), ngFiles + okFiles);
    if (ng && ok)
        QVERIFY(Near(rig.diskPixel[1], qRgb(140, 30, 140)));  // the OK image, in the NG folder
}

void TestResultImageSaver::keepCountsPruneTheOldest_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("left");  // old numbers that stay
    QTest::newRow("NG keep 3 of 5") << 0 << 5 << 3 << QStringList{"0000000004", "0000000005"};
    QTest::newRow("OK keep 3 of 5") << 1 << 5 << 3 << QStringList{"0000000004", "0000000005"};
    QTest::newRow("exactly k = 3") << 0 << 3 << 3 << QStringList{"0000000002", "0000000003"};
    QTest::newRow("keep 1 replaces") << 0 << 2 << 1 << QStringList{};
    QTest::newRow("below the count: nothing goes") << 1 << 1 << 3 << QStringList{"0000000001"};
}

void TestResultImageSaver::keepCountsPruneTheOldest()
{
    QFETCH(int, kind);
    QFETCH(int, existing);
    QFETCH(int, keep);
    QFETCH(QStringList, left);
    SlotRig rig;
    const QString dir = rig.failDir[0][1][kind];
    // Older files written out of order; a folder and a text file named like images are
    // not images and stay.
    for (int i = existing; i >= 1; --i)
        rig.wd.writeText(dir + QString("/%1_2026-01-01_10.00.00.000.jpg").arg(i, 10, 10, QLatin1Char('0')), "x");
    QDir(dir).mkdir("0000000000_folder.jpg");
    rig.wd.writeText(dir + "/notes.txt", "keep me");
    auto saver = rig.Saver(100, kind == 0 ? keep : 9, kind == 1 ? keep : 9);
    rig.Raise(0, 1, kind);
    QCOMPARE(saver->Scan(), 1);
    QStringList numbers;
    for (const QString& f : rig.Jpegs(0, 1, kind))
        numbers << f.left(10);
    QCOMPARE(numbers, left + QStringList{"0000000100"});
    QVERIFY(QFileInfo(dir + "/0000000000_folder.jpg").isDir());
    QVERIFY(QFileInfo::exists(dir + "/notes.txt"));
}

void TestResultImageSaver::slotsOutsideUseAreNotLooked()
{
    SlotRig rig;
    auto saver = rig.Saver();
    saver->cameras = 1;
    saver->stages = 1;
    rig.Raise(1, 0, 0);  // camera 2 not in use
    rig.Raise(0, 1, 1);  // stage 2 not in use
    QCOMPARE(saver->Scan(), 0);
    QVERIFY(gisSaveFail[1][0][0] && gisSaveFail[0][1][1]);
    QVERIFY(rig.disk.isEmpty());
    // A flag of a kind whose keep count is 0 saves nothing.
    saver->cameras = 2;
    saver->stages = 2;
    saver->keepOk = 0;
    rig.Raise(0, 0, 1);
    saver->Scan();
    QVERIFY(rig.Jpegs(0, 0, 1).isEmpty());
    QVERIFY(!gisSaveFail[0][0][1]);
}

void TestResultImageSaver::unwritableFolder()
{
    SlotRig rig;
    auto saver = rig.Saver(7);
    // The NG folder of camera 1, stage 1 is gone and a file stands in its place.
    const QString dir = QDir(rig.failDir[0][0][0]).absolutePath();
    QVERIFY(QDir(dir).removeRecursively());
    rig.wd.writeText(rig.failDir[0][0][0], "not a folder");
    GlogCapture log;
    rig.Raise(0, 0, 0);
    QCOMPARE(saver->Scan(), 1);
    QCOMPARE(log.Matching({"E ", "0000000007_", "could not be written"}).size(), 1);
    QVERIFY(rig.alarmPics.isEmpty());
    QVERIFY(rig.statistics.isEmpty());
    QCOMPARE(rig.disk.size(), 1);
    QVERIFY(rig.disk.first().startsWith(dir + "|0000000007_"));
    QCOMPARE(saver->NextImageNo(), qint64(8));

    // With the link down nothing is announced either, the file is still written.
    rig.linkUsable = false;
    rig.Raise(1, 0, 0);
    QCOMPARE(saver->Scan(), 1);
    QCOMPARE(rig.Jpegs(1, 0, 0).size(), 1);
    QVERIFY(rig.alarmPics.isEmpty());
}

void TestResultImageSaver::writeCutShort_data()
{
    QTest::addColumn<bool>("killed");  // else the disk fills up
    QTest::newRow("killed during the write") << true;
    QTest::newRow("disk full during the write") << false;
}

void TestResultImageSaver::writeCutShort()
{
    QFETCH(bool, killed);
    SlotRig rig;
    ResultImageSaver::Sinks sinks = rig.Sinks();
    QByteArray whole;
    if (killed) {
        // Half the image reaches the file, then the program is gone.
        sinks.writeFile = [&whole](const QString& path, const QByteArray& bytes) -> bool {
            whole = bytes;
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes.left(bytes.size() / 2));
            throw Killed{};
        };
    }
    ResultImageSaver saver(kW, kH, 5, sinks);
    saver.SetFolders(rig.failDir);
    saver.cameras = 2;
    saver.stages = 2;
    saver.keepNg = 3;
    saver.keepOk = 3;
    const QString dir = QDir(rig.failDir[0][1][0]).absolutePath();
    rig.Raise(0, 1, 0);
    GlogCapture log;
    if (killed) {
        QVERIFY_THROWS_EXCEPTION(Killed, saver.Scan());
        QVERIFY(whole.size() > 100);
    } else {
        FileSizeLimit full(100);
        QVERIFY(full.isValid());
        QCOMPARE(saver.Scan(), 1);
    }

    // Nothing under the image's name; nobody told of it.
    QVERIFY2(rig.Jpegs(0, 1, 0).isEmpty(), qPrintable(rig.Jpegs(0, 1, 0).join(' ')));
    QVERIFY(rig.alarmPics.isEmpty());
    QVERIFY(rig.statistics.isEmpty());
    if (!killed) {
        // A failed write is cleaned up at once and logged; the disk store still gets the image.
        QVERIFY(rig.AllFiles(0, 1, 0).isEmpty());
        QCOMPARE(log.Matching({"E ", "0000000005_", "could not be written"}).size(), 1);
        QCOMPARE(rig.disk.size(), 1);
        return;
    }
    // The half-written file is not an image to anything that lists images.
    const QStringList left = rig.AllFiles(0, 1, 0);
    QCOMPARE(left.size(), 1);
    QVERIFY(left.first().startsWith("0000000005_"));
    QVERIFY(!left.first().endsWith(".jpg"));
    QVERIFY(rig.disk.isEmpty());
    ResultImageSaver::Prune(dir, 1);
    QCOMPARE(rig.AllFiles(0, 1, 0), left);

    // The next start removes it, and the next image is whole.
    auto next = rig.Saver(5);
    QCOMPARE(next->RemoveUnfinished(), 1);
    QVERIFY(rig.AllFiles(0, 1, 0).isEmpty());
    QCOMPARE(log.Matching({"W ", left.first(), "removed"}).size(), 1);
    rig.Raise(0, 1, 0);
    QCOMPARE(next->Scan(), 1);
    const QStringList saved = rig.AllFiles(0, 1, 0);
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first().endsWith(".jpg"));
    QVERIFY(!QImage(dir + "/" + saved.first()).isNull());
    QCOMPARE(rig.alarmPics, QStringList{dir + "/" + saved.first()});
}

void TestResultImageSaver::threadSavesOnItsOwn()
{
    SlotRig rig;
    ResultImageSaver::Sinks sinks = rig.Sinks();
    sinks.pause = nullptr;  // the thread's own, stoppable pause
    sinks.now = nullptr;
    {
        SaveFialImageThread thread(kW, kH, 1, sinks);
        thread.Saver().SetFolders(rig.failDir);
        thread.Saver().cameras = 2;
        thread.Saver().stages = 2;
        thread.Saver().keepNg = 3;
        thread.Saver().keepOk = 3;
        thread.start();
        {
            QMutexLocker lock(pMutexSaveFail);
            rig.Raise(0, 1, 0);
        }
        QTRY_COMPARE(rig.Jpegs(0, 1, 0).size(), 1);
    }
    QVERIFY(rig.Jpegs(0, 1, 0).first().startsWith("0000000001_"));
}

QTEST_GUILESS_MAIN(TestResultImageSaver)
#include "test_resultimagesaver.moc"
