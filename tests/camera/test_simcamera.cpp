/*
 * Drives the simulated camera library through the function tables that Gx(), Hik(), Dvp() and
 * Mind() return, as the program would. Each test first makes a WorkDir, which gives it a sandbox
 * of its own, and those needing cameras then create SimCameras with the images to serve. Frames
 * are polled into the test's buffer or arrive in callbacks on the library's thread, where results
 * cross over through a mutex or atomics. Text commands to the simulation stall, unplug and replug
 * cameras while a test holds them open.
 */
#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>

#include "buildpaths.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>

#include "camera/sdk/dvpsdk.h"
#include "camera/sdk/gxsdk.h"
#include "camera/sdk/hiksdk.h"
#include "camera/sdk/mindsdk.h"
#include "platform/host.h"
#include "support/glogcapture.h"
#include "support/simcameras.h"
#include "support/workdir.h"

namespace {

const cv::Size kSize(64, 48);

// Each stored image is one grey value, so a delivered frame is whole when every byte
// equals the first and that value is one of the stored ones.
std::vector<cv::Mat> Values(std::initializer_list<int> values, bool colour = false)
{
    std::vector<cv::Mat> images;
    for (int v : values)
        images.push_back(UniformImage(kSize, v, colour));
    return images;
}

// Rejects a frame mixed from two images. It reads data[0] whatever the length, so bytes must be at
// least 1.
bool Whole(const uint8_t* data, size_t bytes, const std::set<int>& allowed)
{
    for (size_t i = 1; i < bytes; ++i) {
        if (data[i] != data[0])
            return false;
    }
    // A buffer nobody filled is uniform too, all zero; it fails here because 0 is not among the
    // stored values.
    return allowed.count(data[0]) == 1;
}

// What a callback family delivered, collected on the library's thread.
struct Collected {
    // Guards values and broken; the counters below are atomic and need no lock.
    std::mutex lock;
    std::vector<int> values;
    int broken = 0;
    // Callbacks being executed at this moment; it must be 0 once grabbing has stopped.
    std::atomic<int> running{0};
    std::atomic<int> lostMessages{0};
    std::atomic<uint32_t> lastMessage{0};
};

}  // namespace

class TestSimCamera : public QObject {
    Q_OBJECT
private slots:
    void vendorLibrariesAreAbsentOutsideTheSandbox();
    void absentOrIncompleteLibrariesAreNamedOnce();
    void pollingFamilyDeliversWholeFrames();
    void callbackFamilyDeliversWholeFrames();
    void unplugChangesTheCountAndReportsTheLoss();
    void mindVisionCallbacks();
};

void TestSimCamera::vendorLibrariesAreAbsentOutsideTheSandbox()
{
    WorkDir dir(false);
    // Drops earlier lookups, so that the null results below come from searching this sandbox.
    ResetCameraSdks();
    QVERIFY(Gx() == nullptr);
    QVERIFY(Hik() == nullptr);
}

void TestSimCamera::absentOrIncompleteLibrariesAreNamedOnce()
{
    WorkDir dir(false);
    ResetCameraSdks();
    const QString lib = QDir(Host::sandboxRoot()).filePath(QStringLiteral("lib"));
    GlogCapture log;

    // Absent: the path tried and the loader's own words, once however often it is asked.
    QVERIFY(Gx() == nullptr);
    QVERIFY(Gx() == nullptr);
    const QByteArray tried = QDir(lib).filePath("libgxiapi.so").toLocal8Bit();
    // Loading the same path here produces the loader's text to look for in the log. dlerror()
    // clears the message as it returns it, so it is read once, directly after the failure.
    QVERIFY(dlopen(tried.constData(), RTLD_NOW | RTLD_LOCAL) == nullptr);
    const QString loaderSays = QString::fromLocal8Bit(dlerror());
    QVERIFY(!loaderSays.isEmpty());
    QCOMPARE(log.Matching({"libgxiapi.so", QString::fromLocal8Bit(tried), loaderSays}).size(), 1);
    // The check above finds one message with all three parts; this one shows that no further
    // message mentions the library.
    QCOMPARE(log.Matching({"libgxiapi.so"}).size(), 1);

    // Present but without the family's calls: the calls it lacks are named.
    QVERIFY(QDir().mkpath(lib));
    // The simulation under another family's file name loads properly but has none of the dvp
    // calls, which separates this case from an absent file.
    QVERIFY(QFile::link(QStringLiteral(MOULD_CAMSIM_PATH), QDir(lib).filePath("libdvp.so")));
    QVERIFY(Dvp() == nullptr);
    QVERIFY(Dvp() == nullptr);
    QCOMPARE(log.Matching({"libdvp.so", "lacks", "dvpRefresh", "dvpOpenByName", "dvpClose"}).size(), 1);
    QCOMPARE(log.Matching({"libdvp.so"}).size(), 1);
    // Discards the failed lookups before later tests ask for working libraries.
    ResetCameraSdks();
}

void TestSimCamera::pollingFamilyDeliversWholeFrames()
{
    WorkDir dir(false);
    // The first number picks the family: 4 is reached through Gx(), 6 through Mind() and 7 through
    // Hik(). Commands address a camera by its place in this list, counted from 1.
    SimCameras sim({{4, "GX0001", Values({10, 20, 30})}, {4, "GX0002", Values({40})}});
    const GxSdk* gx = Gx();
    QVERIFY(gx);
    uint32_t count = 0;
    QCOMPARE(gx->GXUpdateDeviceList(&count, 20), 0);
    QCOMPARE(count, 2u);

    void* device = nullptr;
    GxOpenParam bySerial{"GX0002", 0, 4};
    QCOMPARE(gx->GXOpenDevice(&bySerial, &device), 0);
    int64_t width = 0;
    QCOMPARE(gx->GXGetInt(device, GxFeature::kWidth, &width), 0);
    QCOMPARE(width, int64_t(kSize.width));
    gx->GXCloseDevice(device);

    // The index counts from 1: index 1 is GX0001, as its values 10, 20 and 30 show below.
    QCOMPARE(gx->GXOpenDeviceByIndex(1, &device), 0);
    // The refused call gets the same pointer, and the calls after it still use the first handle,
    // so a refusal must leave device unchanged.
    QVERIFY(gx->GXOpenDeviceByIndex(1, &device) != 0);  // already open
    QCOMPARE(gx->GXSendCommand(device, GxFeature::kAcquisitionStart), 0);
    // One byte per pixel, 64 x 48 = 3072; the test owns this memory and lends it to each
    // GXGetImage call.
    std::vector<uint8_t> buffer(kSize.area());
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        GxFrameData frame{};
        frame.image = buffer.data();
        QCOMPARE(gx->GXGetImage(device, &frame, 1000), 0);
        QCOMPARE(frame.status, 0);
        QVERIFY(Whole(buffer.data(), buffer.size(), {10, 20, 30}));
        seen.push_back(buffer[0]);
    }
    QCOMPARE(seen, (std::vector<int>{10, 20, 30, 10}));  // stored images in name order, looped

    QCOMPARE(sim.Command("stall 1"), 0);
    GxFrameData frame{};
    frame.image = buffer.data();
    QVERIFY(gx->GXGetImage(device, &frame, 5) != 0);  // no frame within the wait
    // A stalled camera is still connected while an unplugged one is gone; both make the wait fail,
    // and the handle is still closed afterwards.
    QCOMPARE(sim.Command("unplug 1"), 0);
    QVERIFY(gx->GXGetImage(device, &frame, 5) != 0);
    gx->GXCloseDevice(device);
}

void TestSimCamera::callbackFamilyDeliversWholeFrames()
{
    WorkDir dir(false);
    SimCameras sim({{7, "HK0001", Values({60, 70}, true)}}, 500);
    const HikSdk* hik = Hik();
    QVERIFY(hik);
    HikDeviceList list{};
    QCOMPARE(hik->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &list), 0);
    QCOMPARE(list.count, 1u);
    void* handle = nullptr;
    // The calls build on one another: enumerate, create, open, set the format, register, start.
    // The end of the test undoes them in reverse, with the stop before the close.
    QCOMPARE(hik->MV_CC_CreateHandle(&handle, list.devices[0]), 0);
    QCOMPARE(hik->MV_CC_OpenDevice(handle, HikConst::kExclusive, 0), 0);
    QCOMPARE(hik->MV_CC_SetEnumValue(handle, "PixelFormat", HikConst::kMono8), 0);

    // Its address goes to the library as the user pointer, so it has to outlive the grabbing.
    Collected got;
    // The library takes a plain function pointer, so the lambda captures nothing and finds its
    // results through user.
    auto onFrame = [](uint8_t* data, HikFrameInfo* info, void* user) {
        auto* c = static_cast<Collected*>(user);
        // Raised first and lowered last, so that a callback caught at any point of its body is
        // counted.
        ++c->running;
        const bool whole = Whole(data, size_t(info->width) * info->height, {60, 70}) &&
                           info->width == kSize.width && info->height == kSize.height;
        QThread::usleep(300);  // a slow consumer, so a stop can meet a callback half-way
        {
            std::lock_guard<std::mutex> lock(c->lock);
            c->values.push_back(data[0]);
            c->broken += whole ? 0 : 1;
        }
        --c->running;
    };
    QCOMPARE(hik->MV_CC_RegisterImageCallBack(handle, onFrame, &got), 0);
    QCOMPARE(hik->MV_CC_StartGrabbing(handle), 0);
    // The vector grows on the library's thread, so even its size is read under the lock. Six
    // frames show each of the two images about three times.
    QTRY_VERIFY([&] { std::lock_guard<std::mutex> l(got.lock); return got.values.size() >= 6; }());
    QCOMPARE(hik->MV_CC_StopGrabbing(handle), 0);
    // Stopping joined the library's thread: no callback runs now or later.
    QCOMPARE(got.running.load(), 0);
    // The number of frames at the stop. It is compared again at the very end, which shows that
    // onFrame did not run again, not even during the second grab, where keep has replaced it.
    size_t after = 0;
    {
        std::lock_guard<std::mutex> l(got.lock);
        after = got.values.size();
        QCOMPARE(got.broken, 0);
    }

    // The Bayer frame of a colour camera converts back to its colour.
    QCOMPARE(hik->MV_CC_SetEnumValue(handle, "PixelFormat", HikConst::kBayerRG8), 0);
    std::vector<uint8_t> bayer;
    // Copies the bytes, because the frame belongs to the library, and keeps just the first frame
    // so that later ones don't disturb it.
    auto keep = [](uint8_t* data, HikFrameInfo* info, void* user) {
        auto* out = static_cast<std::vector<uint8_t>*>(user);
        if (out->empty())
            out->assign(data, data + info->frameLength);
    };
    QCOMPARE(hik->MV_CC_RegisterImageCallBack(handle, keep, &bayer), 0);
    QCOMPARE(hik->MV_CC_StartGrabbing(handle), 0);
    QTRY_VERIFY(!bayer.empty());
    // bayer is handed to the conversion only after this stop, when no callback can touch it.
    QCOMPARE(hik->MV_CC_StopGrabbing(handle), 0);
    // Three bytes per pixel, 9216 in all, where the Bayer frame has one.
    std::vector<uint8_t> rgb(kSize.area() * 3);
    HikConvertParam convert{};
    convert.width = kSize.width;
    convert.height = kSize.height;
    convert.srcPixelType = HikConst::kBayerRG8;
    convert.srcData = bayer.data();
    convert.srcDataLength = static_cast<uint32_t>(bayer.size());
    convert.dstPixelType = HikConst::kRgb8Packed;
    convert.dstBuffer = rgb.data();
    convert.dstBufferSize = static_cast<uint32_t>(rgb.size());
    QCOMPARE(hik->MV_CC_ConvertPixelType(handle, &convert), 0);
    // Either stored image may have been the first one caught, so both values are right.
    QVERIFY(rgb[0] == 60 || rgb[0] == 70);

    QCOMPARE(hik->MV_CC_CloseDevice(handle), 0);
    QCOMPARE(hik->MV_CC_DestroyHandle(handle), 0);
    std::lock_guard<std::mutex> l(got.lock);
    QCOMPARE(got.values.size(), after);
}

void TestSimCamera::unplugChangesTheCountAndReportsTheLoss()
{
    WorkDir dir(false);
    SimCameras sim({{7, "HK0001", Values({1})}, {7, "HK0002", Values({2})}});
    const HikSdk* hik = Hik();
    QVERIFY(hik);
    HikDeviceList list{};
    hik->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &list);
    QCOMPARE(list.count, 2u);
    void* handle = nullptr;
    // Entry 1 is the second camera, HK0002, the one that "unplug 2" removes.
    QCOMPARE(hik->MV_CC_CreateHandle(&handle, list.devices[1]), 0);
    QCOMPARE(hik->MV_CC_OpenDevice(handle, HikConst::kExclusive, 0), 0);
    Collected got;
    auto onException = [](uint32_t message, void* user) {
        auto* c = static_cast<Collected*>(user);
        // Stored before the counter goes up, so a test that has seen the count of 1 reads the
        // matching message.
        c->lastMessage = message;
        ++c->lostMessages;
    };
    QCOMPARE(hik->MV_CC_RegisterExceptionCallBack(handle, onException, &got), 0);

    QCOMPARE(sim.Command("unplug 2"), 0);
    // The loss is reported from another thread some time after the command returns, hence the
    // wait.
    QTRY_COMPARE(got.lostMessages.load(), 1);
    QCOMPARE(got.lastMessage.load(), HikConst::kExceptionDisconnected);
    // The list is a snapshot; only a new enumeration shows that the camera is gone.
    hik->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &list);
    QCOMPARE(list.count, 1u);
    QCOMPARE(std::string(list.devices[0]->serialNumber), std::string("HK0001"));
    hik->MV_CC_CloseDevice(handle);
    hik->MV_CC_DestroyHandle(handle);

    QCOMPARE(sim.Command("replug 2"), 0);
    hik->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &list);
    QCOMPARE(list.count, 2u);
    // Limits how many cameras are enumerated with both still plugged in: 2 becomes 1.
    QCOMPARE(sim.Command("count 1"), 0);
    hik->MV_CC_EnumDevices(HikConst::kGigEAndUsb, &list);
    QCOMPARE(list.count, 1u);
    QCOMPARE(sim.Command("count all"), 0);
    // There is no ninth camera, so the command must report an error.
    QVERIFY(sim.Command("unplug 9") != 0);
}

void TestSimCamera::mindVisionCallbacks()
{
    WorkDir dir(false);
    SimCameras sim({{6, "MV0001", Values({33, 44}, true)}}, 500);
    const MindSdk* mind = Mind();
    QVERIFY(mind);
    MindDeviceInfo list[MindConst::kMaxDevices]{};
    // Carries the array's capacity in and the number found out.
    int32_t count = MindConst::kMaxDevices;
    QCOMPARE(mind->CameraEnumerateDevice(list, &count), 0);
    QCOMPARE(count, 1);
    int32_t handle = 0;
    QCOMPARE(mind->CameraInit(&list[0], -1, -1, &handle), 0);
    QVERIFY(handle > 0);
    // The stored images are in colour; grey output gives one byte per pixel, which the width x
    // height check in onSnap relies on.
    QCOMPARE(mind->CameraSetIspOutFormat(handle, MindConst::kIspMono8), 0);

    struct Context {
        const MindSdk* sdk;
        // Room for four bytes per pixel, of which grey output fills one. Only the library's thread
        // uses it while frames arrive; the test reads the counters.
        std::vector<uint8_t> out;
        std::atomic<int> frames{0};
        std::atomic<int> broken{0};
        std::atomic<int> offline{0};
    } context{mind, std::vector<uint8_t>(kSize.area() * 4)};
    auto onSnap = [](int32_t h, uint8_t* raw, MindFrameHead* head, void* user) {
        auto* c = static_cast<Context*>(user);
        // The callback receives raw sensor data, which has to be converted before its grey value
        // can be checked.
        c->sdk->CameraImageProcess(h, raw, c->out.data(), head);
        c->broken += Whole(c->out.data(), size_t(head->width) * head->height, {33, 44}) ? 0 : 1;
        // Counted last, so that broken already covers each frame the test has seen.
        ++c->frames;
    };
    auto onLink = [](int32_t, uint32_t message, uint32_t, void* user) {
        // Other connection messages are ignored, so the expected count of 1 stands for the loss
        // alone.
        if (message == MindConst::kMessageOffline)
            ++static_cast<Context*>(user)->offline;
    };
    QCOMPARE(mind->CameraSetCallbackFunction(handle, onSnap, &context, nullptr), 0);
    QCOMPARE(mind->CameraSetConnectionStatusCallback(handle, onLink, &context), 0);
    QCOMPARE(mind->CameraPlay(handle), 0);
    QTRY_VERIFY(context.frames.load() >= 3);
    QCOMPARE(mind->CameraStop(handle), 0);
    QCOMPARE(context.broken.load(), 0);

    // Capture has stopped but the camera is still initialised, and the connection callback must
    // work in that state too.
    QCOMPARE(sim.Command("unplug 1"), 0);
    QTRY_COMPARE(context.offline.load(), 1);
    // The earlier call left 1 here, so the capacity is set again before the array is reused.
    count = MindConst::kMaxDevices;
    mind->CameraEnumerateDevice(list, &count);
    QCOMPARE(count, 0);
    QCOMPARE(mind->CameraUnInit(handle), 0);
}

QTEST_GUILESS_MAIN(TestSimCamera)
#include "test_simcamera.moc"
