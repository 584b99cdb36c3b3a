// Shared-memory frames: segments and their announcement, the frame push with its
// stamp, the semaphore shared with the client, and the frames that are never copied.

#include "support/linkrig.h"

#include "core/wizardpara.h"
#include "netlink/linkjson.h"
#include "netlink/linkseams.h"
#include "netlink/videoshare.h"
#include "vision/imageglobals.h"

#include <QImage>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <sys/sem.h>
#include <sys/shm.h>

namespace {

// Remembers the four image-size globals and puts them back when the test ends, even when a failed
// check returns early. The hook is cleared rather than restored, because the one a test sets
// captures that test's locals by reference and must not outlive them.
struct GeometryGuard {
    GeometryGuard() : w(gImageW), h(gImageH), sw(gShowW), sh(gShowH) {}
    ~GeometryGuard()
    {
        gImageW = w;
        gImageH = h;
        gShowW = sw;
        gShowH = sh;
        LinkSeams::SetScreenPictureHook(nullptr);
    }
    int w, h, sw, sh;
};

// A picture that differs in every row and column, as a camera view's display image.
std::vector<unsigned char> synthetic(int width, int height)
{
    std::vector<unsigned char> image(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &image[(size_t(y) * width + x) * 4];
            // The cast keeps the low eight bits, so values wrap instead of saturating: x = 100, y
            // = 10 gives 310, stored as 54.
            p[0] = uchar(x * 3 + y);
            p[1] = uchar(y * 5);
            p[2] = uchar(x ^ y);
            p[3] = 255;
        }
    return image;
}

// The reference conversion the segments are compared with. I420 is a full-size Y plane followed by
// quarter-size U and V planes, so 320 x 240 gives 76800 + 2 * 19200 = 115200 bytes. Width and
// height must be even.
QByteArray i420(const unsigned char* bgra, int width, int height)
{
    // The Mat only wraps the caller's pixels. Its constructor takes a non-const pointer, hence the
    // cast, but the conversion just reads from it.
    const cv::Mat in(height, width, CV_8UC4, const_cast<unsigned char*>(bgra));
    cv::Mat out;
    cv::cvtColor(in, out, cv::COLOR_BGRA2YUV_I420);
    return QByteArray(reinterpret_cast<const char*>(out.data), int(out.total()));
}

// Reads a segment as a client would, through its own read-only attachment. The bytes are copied
// out before detaching, since the address is no longer valid after shmdt.
QByteArray segment(const VideoShareInfo& share)
{
    const void* addr = shmat(share.shmid, nullptr, SHM_RDONLY);
    // shmat reports failure as (void*)-1, not as a null pointer. The caller then gets an empty
    // array.
    if (addr == reinterpret_cast<void*>(-1))
        return QByteArray();
    QByteArray copy(static_cast<const char*>(addr), share.size);
    shmdt(addr);
    return copy;
}

// Rows [from, to) of every plane of an I420 frame.
QByteArray planeRows(const QByteArray& frame, int width, int height, int from, int to)
{
    // The Y plane has one byte per pixel, so its rows are cut directly. The chroma planes have
    // half as many rows, so from and to should be even for the cuts to line up.
    QByteArray out = frame.mid(qsizetype(from) * width, qsizetype(to - from) * width);
    const int chroma = width / 2 * (height / 2);
    // For 320 x 240 and rows 140 to 240, the U part starts at 76800 + 70 * 160 = 88000 and is 50 *
    // 160 = 8000 bytes long. V lies 19200 bytes further on.
    for (int plane = 0; plane < 2; ++plane)
        out += frame.mid(qsizetype(width) * height + plane * chroma + qsizetype(from / 2) * (width / 2),
                         qsizetype(to / 2 - from / 2) * (width / 2));
    return out;
}

// A link set up for video, without a client until connect() is called. That lets a test register
// pictures first and check what happens before anyone is listening.
struct FrameRig {
    explicit FrameRig(int videoType = 2) : rig(LinkRig::PatientTiming())
    {
        WizardPara& p = *rig.para;
        p.video_type = videoType;
        // This is a setting, not a rate: frameRates() maps 3 to 20, the fps value the announcement
        // carries.
        p.video_fps = 3;
        std::strcpy(p.CntNet_UseName, "eth0");
    }
    void connect()
    {
        // The new client is made before the assignment destroys the old one. A test that wants the
        // link to see a disconnection therefore resets client and waits before connecting again.
        client = rig.connect();
        client->setAutoAck(true);
    }
    // Memory-info messages received so far.
    QList<QByteArray> announcements()
    {
        // Collected afresh from everything received on each call, so it can be polled inside
        // WaitUntil. A new client starts a new count.
        QList<QByteArray> out;
        for (const LinkClient::Message& m : client->received())
            if (m.type == 9)
                out << m.body;
        return out;
    }

    // Declared first so that it is destroyed last: the client and the link are gone before the
    // sizes are restored and the hook is cleared.
    GeometryGuard geometry;
    LinkRig rig;
    std::unique_ptr<LinkClient> client;
};

}  // namespace

class TestMemoryFrames : public QObject {
    Q_OBJECT
private slots:
    void frameRates_data();
    void frameRates();
    void segmentsAreAnnouncedOncePerConnection();
    void cameraFrameIsTheViewWithItsStamp();
    void screenFrameHasNoStamp();
    void framesWaitForTheClientAndItsCard();
    void picturesThatDoNotFitAreSkipped();
    void segmentThatCannotBeMadeStaysUnshared();
    void semaphoreReturnsToOneAfterDisconnects();
    void clientHoldingTheSemaphoreCostsAFrame();
};

// Settings outside the table take the nearest end: -1 gives 5 like setting 0, and 9 gives 25 like
// setting 4.
void TestMemoryFrames::frameRates_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("fps");
    QTest::newRow("0") << 0 << 5;
    QTest::newRow("3") << 3 << 20;
    QTest::newRow("4") << 4 << 25;
    QTest::newRow("below the table") << -1 << 5;
    QTest::newRow("above the table") << 9 << 25;
}

void TestMemoryFrames::frameRates()
{
    QFETCH(int, setting);
    QTEST(VideoFps(setting), "fps");
}

void TestMemoryFrames::segmentsAreAnnouncedOncePerConnection()
{
    FrameRig f;
    std::vector<unsigned char> view = synthetic(1920, 1080);
    f.rig.net->CNT_AddUseMemory(1, 1920, 1080, view.data());
    f.connect();
    QVERIFY(WaitUntil([&] { return f.announcements().size() == 1; }));
    // Compared byte for byte, so key order, tabs and line breaks count. The two ids are taken from
    // the share because the system assigns them at run time; the size is 1920 * 1080 * 3 / 2 =
    // 3110400.
    const QByteArray expected = "{\n\t\"memoryinfo\":\t[{\n\t\t\t\"shmid\":\t" +
                                QByteArray::number(f.rig.net->videoShare[1].shmid) + ",\n\t\t\t\"semid\":\t" +
                                QByteArray::number(f.rig.net->videoShare[1].semid) +
                                ",\n\t\t\t\"cameraid\":\t1,\n\t\t\t\"size\":\t3110400,\n\t\t\t\"width\":\t1920,"
                                "\n\t\t\t\"height\":\t1080,\n\t\t\t\"fps\":\t20\n\t\t}]\n}";
    QCOMPARE(f.announcements().at(0), expected);
    QVERIFY(f.rig.net->videoShare[1].shmid != -1);
    QVERIFY(f.rig.net->videoShare[1].semid != -1);
    f.rig.net->CNT_SendMemoryInfo();  // once per connection
    // The queue must drain before counting, or a repeated announcement could still be on its way.
    QVERIFY(WaitUntil([&] { return f.rig.net->Queued() == 0; }));
    QCOMPARE(f.announcements().size(), 1);

    // A reconnecting client is told again.
    f.client.reset();
    // Connecting before the flag is cleared could leave the new client without its announcement.
    QVERIFY(WaitUntil([&] { return !f.rig.net->memoryInfoSent; }));
    f.connect();
    QVERIFY(WaitUntil([&] { return f.announcements().size() == 1; }));
    // The same text again, ids included: the segment and semaphore are kept across the
    // disconnection.
    QCOMPARE(f.announcements().at(0), expected);
}

void TestMemoryFrames::cameraFrameIsTheViewWithItsStamp()
{
    FrameRig f;
    // Must equal the size of the registered view, because PushFrames passes over views that do not
    // match these globals.
    gImageW = 320;
    gImageH = 240;
    std::vector<unsigned char> view = synthetic(320, 240);
    // The push draws into view itself, so the unstamped pixels have to be saved beforehand.
    const std::vector<unsigned char> original = view;
    f.rig.net->CNT_AddUseMemory(2, 320, 240, view.data());
    f.connect();
    f.rig.net->PushFrames();
    const QByteArray shared = segment(f.rig.net->videoShare[2]);
    const QByteArray expected = i420(original.data(), 320, 240);
    QCOMPARE(shared.size(), 320 * 240 * 3 / 2);
    // Rows 0 to 139 must be untouched and the difference must lie in rows 140 to 239. The cut at
    // 140 is even, so the chroma planes split cleanly at row 70.
    QCOMPARE(planeRows(shared, 320, 240, 0, 140), planeRows(expected, 320, 240, 0, 140));
    QVERIFY(planeRows(shared, 320, 240, 140, 240) != planeRows(expected, 320, 240, 140, 240));
    // The stamp is drawn into the view's own image, and the segment is that image.
    QVERIFY(view != original);
    QCOMPARE(shared, i420(view.data(), 320, 240));
}

void TestMemoryFrames::screenFrameHasNoStamp()
{
    FrameRig f(1);
    gShowW = 200;
    gShowH = 100;
    std::vector<unsigned char> screen = synthetic(200, 100);
    // The QImage only borrows the pixels of screen, so copy() hands out a picture that owns its
    // data. On a little-endian machine Format_RGB32 has the same byte order as the BGRA input of
    // i420().
    LinkSeams::SetScreenPictureHook(
        [&] { return QImage(screen.data(), 200, 100, 200 * 4, QImage::Format_RGB32).copy(); });
    f.rig.net->CNT_FirstInit();
    QCOMPARE(f.rig.net->videoShare.keys(), QList<int>{0});
    QCOMPARE(f.rig.net->videoShare[0].width, 200);
    QCOMPARE(f.rig.net->videoShare[0].height, 100);
    QVERIFY(f.rig.net->timerNames.values().contains("send_timer"));
    f.connect();
    f.rig.net->PushFrames();
    // Equality over the whole frame, against the untouched source, is what shows that nothing was
    // drawn on it.
    QCOMPARE(segment(f.rig.net->videoShare[0]), i420(screen.data(), 200, 100));

    // With video off there is no segment and no frame timer.
    FrameRig off(0);
    // The second rig's guard saved 200 x 100 while the first was alive. It is destroyed first, so
    // the first guard still has the last word and restores the original sizes.
    off.rig.net->CNT_FirstInit();
    QVERIFY(off.rig.net->videoShare.isEmpty());
    QVERIFY(!off.rig.net->timerNames.values().contains("send_timer"));
}

void TestMemoryFrames::framesWaitForTheClientAndItsCard()
{
    FrameRig f;
    gImageW = 64;
    gImageH = 48;
    std::vector<unsigned char> view = synthetic(64, 48);
    f.rig.net->CNT_AddUseMemory(0, 64, 48, view.data());
    // The baseline is whatever the new segment holds. Later checks compare with it to show that no
    // frame was written.
    const QByteArray empty = segment(f.rig.net->videoShare[0]);
    QVERIFY(!f.rig.net->CNT_UpdateMemory(0));  // no client, nothing announced
    f.rig.net->PushFrames();
    QCOMPARE(segment(f.rig.net->videoShare[0]), empty);

    // With a client connected, the card name "null" is now the only thing holding frames back.
    std::strcpy(f.rig.para->CntNet_UseName, "null");
    f.connect();
    f.rig.net->PushFrames();
    QCOMPARE(segment(f.rig.net->videoShare[0]), empty);
    QCOMPARE(view, synthetic(64, 48));  // not even stamped

    std::strcpy(f.rig.para->CntNet_UseName, "eth0");
    // The same connection is used and only the name has changed, so the name is looked at on each
    // push and not just when the client connects.
    f.rig.net->PushFrames();
    QVERIFY(segment(f.rig.net->videoShare[0]) != empty);
}

void TestMemoryFrames::picturesThatDoNotFitAreSkipped()
{
    FrameRig f;
    gImageW = 64;
    gImageH = 48;
    std::vector<unsigned char> view = synthetic(64, 48);
    f.rig.net->CNT_AddUseMemory(0, 64, 48, view.data());
    std::vector<unsigned char> odd = synthetic(63, 47);
    f.rig.net->CNT_AddUseMemory(3, 63, 47, odd.data());
    f.connect();
    const QByteArray empty = segment(f.rig.net->videoShare[0]);

    // A 128 x 96 frame needs 18432 bytes while the segment was made for 64 x 48, which is 4608.
    // Writing it would run past the end.
    const std::vector<unsigned char> larger = synthetic(128, 96);
    const QImage wide(larger.data(), 128, 96, 128 * 4, QImage::Format_RGB32);
    QVERIFY(!f.rig.net->CNT_UpdateMemory(0, &wide));
    // The size is right and only the pixel format is wrong. The pixels are left uninitialised, as
    // the picture must be refused before they are used.
    const QImage grey = QImage(64, 48, QImage::Format_Grayscale8);
    QVERIFY(!f.rig.net->CNT_UpdateMemory(0, &grey));
    QVERIFY(!f.rig.net->CNT_UpdateMemory(3));  // an odd size has no I420 frame
    QCOMPARE(segment(f.rig.net->videoShare[0]), empty);

    // The image size changed after the segments were made: the views no longer fit.
    gImageW = 128;
    gImageH = 96;
    f.rig.net->PushFrames();
    QCOMPARE(segment(f.rig.net->videoShare[0]), empty);
    // Called directly, the update still succeeds, since the view and its segment agree with each
    // other. The comparison with the global size belongs to PushFrames.
    QVERIFY(f.rig.net->CNT_UpdateMemory(0));
}

void TestMemoryFrames::segmentThatCannotBeMadeStaysUnshared()
{
    FrameRig f;
    std::vector<unsigned char> view = synthetic(64, 48);
    f.rig.net->CNT_AddUseMemory(4, 64, 48, view.data());
    QVERIFY(f.rig.net->videoShare[4].shmid != -1);
    // The next start with a larger picture meets the old, smaller segment of that key.
    f.rig.restart();
    // System V segments stay until they are removed, so the one of 4608 bytes is still there after
    // the restart. Asking for 18432 bytes under the same key fails.
    std::vector<unsigned char> larger = synthetic(128, 96);
    f.rig.net->CNT_AddUseMemory(4, 128, 96, larger.data());
    QCOMPARE(f.rig.net->videoShare[4].shmid, -1);
    QVERIFY(!f.rig.net->frameBuffers.contains(4));
    f.connect();
    QVERIFY(WaitUntil([&] { return f.announcements().size() == 1; }));
    // The camera is still listed, with -1 as its id, so a client has to check the id before
    // attaching.
    QVERIFY(f.announcements().at(0).contains("\"shmid\":\t-1"));
    QVERIFY(!f.rig.net->CNT_UpdateMemory(4, nullptr));
}

void TestMemoryFrames::semaphoreReturnsToOneAfterDisconnects()
{
    FrameRig f;
    std::vector<unsigned char> view = synthetic(64, 48);
    f.rig.net->CNT_AddUseMemory(0, 64, 48, view.data());
    // Fetched once and used across all the reconnections, so the share must keep the same
    // semaphore object throughout.
    CNT_Semaphore* sem = f.rig.net->videoShare[0].sem;
    QCOMPARE(sem->Value(), 1);
    for (int i = 0; i < 3; ++i) {
        f.connect();
        f.client.reset();
        QVERIFY(WaitUntil([&] { return !f.rig.net->clientAlive; }));
        QCOMPARE(sem->Value(), 1);
    }
    // A client that died holding it: free again after its disconnection.
    f.connect();
    // Taken through the link's own object in place of a client. Nothing in the test gives it back,
    // so only the handling of the disconnection can raise the value to 1 again.
    QVERIFY(sem->P_sem());
    QCOMPARE(sem->Value(), 0);
    f.client.reset();
    QVERIFY(WaitUntil([&] { return !f.rig.net->clientAlive; }));
    QCOMPARE(sem->Value(), 1);
}

void TestMemoryFrames::clientHoldingTheSemaphoreCostsAFrame()
{
    FrameRig f;
    gImageW = 64;
    gImageH = 48;
    std::vector<unsigned char> view = synthetic(64, 48);
    f.rig.net->CNT_AddUseMemory(0, 64, 48, view.data());
    f.connect();
    const VideoShareInfo& share = f.rig.net->videoShare[0];
    const QByteArray empty = segment(share);
    // The client's side: another key holder takes the semaphore and keeps it.
    const int semid = semget(VideoKey(f.rig.timing.shareKeyPath, 200, 0), 1, 0);
    QCOMPARE(semid, share.semid);
    // Operation -1 on semaphore 0 takes the value from 1 to 0. Without SEM_UNDO it stays taken
    // until the +1 below.
    sembuf take{0, -1, 0};
    QCOMPARE(semop(semid, &take, 1), 0);
    QVERIFY(!f.rig.net->CNT_UpdateMemory(0));  // returns instead of waiting for the client
    QCOMPARE(segment(share), empty);
    sembuf give{0, 1, 0};
    QCOMPARE(semop(semid, &give, 1), 0);
    QVERIFY(f.rig.net->CNT_UpdateMemory(0));
    // view is converted after the update, so anything drawn into it on the way is part of the
    // expected frame too.
    QCOMPARE(segment(share), i420(view.data(), 64, 48));
}

QTEST_MAIN(TestMemoryFrames)
#include "test_memoryframes.moc"
