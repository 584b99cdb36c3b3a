#include <QtTest>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/framehandoff.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "cycle/darorodava.h"
#include "support/camerarig.h"
#include "support/visionfixture.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/imageglobals.h"

namespace {

const cv::Size kSize(320, 256);

// Waits until the main window has moved a new frame of the slot into its work frame and
// returns that frame.
bool TakeOne(CammerWidget* w, std::vector<unsigned char>* out)
{
    DaRoRodava* window = gpWin;
    const int before = window->state.frameCount[w->camera_slot];
    if (!QTest::qWaitFor([&] { return window->state.frameCount[w->camera_slot] > before; }, 5000))
        return false;
    *out = w->slot_data->new_frame;
    return true;
}

}  // namespace

class TestCammerWidget : public QObject {
    Q_OBJECT
private slots:
    void twoCamerasTwoFullSlots();
    void noCameraFourFullSlots();
    void foundButNoneOpenedCountsCompleteSlots();
    void framesArriveWholeThroughTheOneHandOff();
    void greyCameraWithColourProcessingIsWidened();
    void foreignFrameSizeIsRefusedOnce();
    void ignoreMasks();
};

void TestCammerWidget::twoCamerasTwoFullSlots()
{
    CameraRig rig({{7, "HK0000001", {UniformImage(kSize, 10)}, true}, {7, "HK0000002", {UniformImage(kSize, 20)}, true}});
    QCOMPARE(gCameraID, 7);
    QCOMPARE(numCamera, 2);
    for (int i = 0; i < 8; ++i) {
        CammerWidget* w = rig.window->camera_widget[i];
        QVERIFY(w);
        QCOMPARE(w->IsFull(), i < 2);
        QCOMPARE(w->IsOpen(), i < 2);
        QCOMPARE(w->engine != nullptr, i < 2);
        QCOMPARE(w->capture_buffer.size(), size_t(gColorLen));
        // The window lays out the views of the counted cameras; the others stay hidden.
        QCOMPARE(w->isHidden(), i >= 2);
    }
    // A full slot has a template for every stage: the centre mask when none is stored.
    QCOMPARE(rig.window->camera_widget[1]->slot_data->temp_count[0], 1);
}

void TestCammerWidget::noCameraFourFullSlots()
{
    CameraRig rig({});
    QCOMPARE(gCameraID, 0);
    QCOMPARE(numCamera, 4);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(rig.window->camera_widget[i]->IsFull(), i < 4);
    QCOMPARE(QSize(gImageW, gImageH), QSize(1920, 1080));
}

void TestCammerWidget::foundButNoneOpenedCountsCompleteSlots()
{
    // Two cameras found, but the slots are bound to serials of cameras that are not
    // there: none opens. The found slots are counted, and each counted slot is complete,
    // so the loops over numCamera are safe.
    CameraRig rig({{7, "HK0000001", {UniformImage(kSize, 10)}, true}, {7, "HK0000002", {UniformImage(kSize, 20)}, true}});
    delete rig.window;
    rig.window = nullptr;
    {
        QSqlDatabase sn = QSqlDatabase::addDatabase("QSQLITE", "bind");
        sn.setDatabaseName(rig.dir.file("SN.db"));
        QVERIFY(sn.open());
        QVERIFY(SysParam::set(sn, "serialNB0", "ELSEWHERE01"));
        QVERIFY(SysParam::set(sn, "serialNB1", "ELSEWHERE02"));
        sn.close();
    }
    QSqlDatabase::removeDatabase("bind");
    numCamera = 0;
    rig.window = new DaRoRodava(nullptr);
    QCOMPARE(gFindCamera, 2);
    QCOMPARE(gCameraID, 0);
    QCOMPARE(numCamera, 2);
    for (int i = 0; i < 8; ++i) {
        CammerWidget* w = rig.window->camera_widget[i];
        QCOMPARE(w->IsFull(), i < 2);
    }
    QCOMPARE(rig.window->camera_widget[1]->slot_data->new_frame.size(), size_t(gColorLen));
    QVERIFY(rig.window->camera_widget[1]->engine);
}

void TestCammerWidget::framesArriveWholeThroughTheOneHandOff()
{
    CameraRig rig({{7, "HK0000001", {UniformImage(kSize, 10), UniformImage(kSize, 30)}, true},
                   {7, "HK0000002", {UniformImage(kSize, 20)}, true}});
    std::vector<unsigned char> frame;
    for (int slot = 0; slot < 2; ++slot) {
        QVERIFY(TakeOne(rig.window->camera_widget[slot], &frame));
        QCOMPARE(frame.size(), size_t(kSize.area()));
        const int value = frame[0];
        QVERIFY(slot == 0 ? (value == 10 || value == 30) : value == 20);
        QCOMPARE(std::count(frame.begin(), frame.end(), frame[0]), long(frame.size()));
    }
}

void TestCammerWidget::greyCameraWithColourProcessingIsWidened()
{
    // A GX camera delivers 8-bit frames; with colour processing on they are widened to the
    // four-byte layout (B, G, R, A), never copied as gColorLen bytes out of a W x H frame.
    CameraRig rig({{4, "GX0000001", {UniformImage(kSize, 77)}}},
                  [](WizardPara& p) { p.enable_color_camera = 1; });
    QCOMPARE(gCameraID, 4);
    QCOMPARE(gisColor, 1);
    QCOMPARE(gColorLen, kSize.area() * 4);
    std::vector<unsigned char> frame;
    QVERIFY(TakeOne(rig.window->camera_widget[0], &frame));
    for (size_t i = 0; i < frame.size(); i += 4) {
        QCOMPARE(int(frame[i]), int(frame[i + 1]));
        QCOMPARE(int(frame[i + 3]), 255);
    }
    // The software contrast of the settings (contrast 100 -> 50) was applied, on the
    // camera's W x H bytes.
    const int grey = frame[0];
    QVERIFY(grey != 0);
    QCOMPARE(std::count(frame.begin(), frame.end(), static_cast<unsigned char>(grey)), long(frame.size() / 4 * 3));
}

void TestCammerWidget::foreignFrameSizeIsRefusedOnce()
{
    CameraRig rig({{7, "HK0000001", {UniformImage(kSize, 10)}, true}});
    CammerWidget* w = rig.window->camera_widget[0];
    std::vector<unsigned char> big(size_t(kSize.area()) * 4, 200);
    rig.sim->Command("stall 1");
    rig.records.clear();
    w->DeliverFrame(big.data(), kSize.width * 2, kSize.height, CammerWidget::FrameKind::Grey);
    w->DeliverFrame(big.data(), kSize.width, kSize.height + 1, CammerWidget::FrameKind::Grey);
    QCOMPARE(rig.records.size(), 1);
    QVERIFY(rig.records[0].contains("refused"));
    // Nothing of the refused frames reached the hand-off buffer.
    QMutexLocker lock(pMutex[0]);
    QCOMPARE(std::count(w->capture_buffer.begin(), w->capture_buffer.end(), 200), 0L);
}

void TestCammerWidget::ignoreMasks()
{
    // An odd width (1001): the file's rows are padded, the mask's are not.
    const cv::Size size(1001, 40);
    CameraRig rig({{7, "HK0000001", {UniformImage(size, 10)}, true}});
    QCOMPARE(gImageW, 1001);
    CammerWidget* w = rig.window->camera_widget[0];
    QVERIFY(w->slot_data->ignore_mask[0].empty());  // no file: no memory taken
    std::vector<unsigned char>& mask = *w->slot_data->IgnoreMask(0);
    QCOMPARE(std::count(mask.begin(), mask.end(), 0), long(mask.size()));  // no file: empty
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = (i * 7 % 13 == 0) ? 255 : 0;
    const std::vector<unsigned char> drawn = mask;
    QVERIFY(w->SaveIgnorePoint(0));
    std::fill(mask.begin(), mask.end(), 1);
    w->LoadIgnorePoint();
    QCOMPARE(mask, drawn);

    // A file of another size or depth loads as an empty mask.
    const QString path = rig.dir.file(CameraSlotData::IgnoreMaskPath(0, 0));
    QVERIFY(WriteImageFile(path, cv::Mat(40, 1000, CV_8UC1, cv::Scalar(255))));
    w->LoadIgnorePoint();
    QCOMPARE(std::count(mask.begin(), mask.end(), 0), long(mask.size()));
    QVERIFY(WriteImageFile(path, cv::Mat(40, 1001, CV_8UC4, cv::Scalar::all(255))));
    w->LoadIgnorePoint();
    QCOMPARE(std::count(mask.begin(), mask.end(), 0), long(mask.size()));

    // Clearing empties the mask and its file.
    mask = drawn;
    w->ClearIgnorePoint(0);
    std::fill(mask.begin(), mask.end(), 1);
    w->LoadIgnorePoint();
    QCOMPARE(std::count(mask.begin(), mask.end(), 0), long(mask.size()));
    QVERIFY(!w->SaveIgnorePoint(gDNum));  // no mask beyond the stages in use
}

QTEST_MAIN(TestCammerWidget)
#include "test_cammerwidget.moc"
