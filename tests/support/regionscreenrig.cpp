/*
 * Plays the main window for the region screen and prepares the camera slots it works on. The rig's
 * constructor puts its own values into the globals; a test then writes template files and calls
 * Build, which makes the views, hands them to the host and creates the screen last. What the
 * screen asks of the host changes plain fields or adds to lists that the test reads afterwards.
 */
#include "support/regionscreenrig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "camera/cameraglobals.h"
#include "core/cycleglobals.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

CammerWidget* FakeRegionScreenHost::Camera(int slot)
{
    // Null for a slot outside the camera count or the array, and for every slot before Build.
    return slot >= 0 && slot < numCamera && slot < 8 ? cameras[slot] : nullptr;
}

bool FakeRegionScreenHost::AnyNg()
{
    for (int c = 0; c < numCamera; ++c)
        if (cameras[c] && !cameras[c]->slot_data->camera_ok)
            return true;
    return false;
}

QString FakeRegionScreenHost::ResultFolder(int camera, int stage, int kind)
{
    // Camera 1, stage 0, kind 0 gives <root>/cam1/stage0/ng; any other kind ends in ok.
    return QStringLiteral("%1/cam%2/stage%3/%4").arg(resultRoot).arg(camera).arg(stage).arg(kind ? "ok" : "ng");
}

void FakeRegionScreenHost::ResetRun(int camera)
{
    for (int c = 0; c < numCamera; ++c)
        if (cameras[c] && (camera == numCamera || c == camera))
            cameras[c]->slot_data->camera_ok = true;
}

void FakeRegionScreenHost::Judge(const QList<int>& list, int stage)
{
    for (int c : list) {
        judged << QStringLiteral("%1/%2").arg(c).arg(stage);
        if (cameras[c])
            cameras[c]->slot_data->camera_ok = verdict.value(c, true);
        // Only the judged camera's bit is cleared: pending 3 becomes 2 after camera 0.
        pending[stage & 7] &= ~(1 << c);
    }
}

void FakeRegionScreenHost::CheckNG()
{
    ++checks;
    if (displayState == 2 && !AnyNg())
        displayState = 0;
}

bool FakeRegionScreenHost::FinishResampling()
{
    // The flag works once: a second call returns false and is not counted.
    if (!fromTrain)
        return false;
    fromTrain = false;
    ++resamplingFinished;
    return true;
}

void FakeRegionScreenHost::SetOut(int index, bool on)
{
    outputs << QStringLiteral("%1 %2").arg(index).arg(on ? "on" : "off");
}

// The saved values are read after globals and kit are built, so the destructor puts back what
// those two had set before they are destroyed themselves.
RegionScreenRig::RegionScreenRig(int templates, int cameras)
    : globals(W, H, false, 2, templates), kit(W, H), count(cameras), savedPara(gpWPara),
      savedCameras(numCamera), savedSource(gSource), savedEdit(RegionEdit())
{
    gpWPara = &para;
    para.cnt_net_enable = 0;
    para.detect_enable[0] = 1;
    para.detect_enable[1] = 1;
    para.enable_product_detect = 1;
    para.system_function = 0;
    para.enabe_two_test = 0;
    para.enable_pass_protect = 0;
    para.enable_template_protect = 0;
    para.enable_disarm_before_open = 0;
    para.enable_auto_area = 0;
    para.enable_cavity_display = 0;
    numCamera = cameras;
    gSource = -1;
    RegionEdit() = RegionEditContext();
    host.resultRoot = dir.path() + QStringLiteral("/results");
}

RegionScreenRig::~RegionScreenRig()
{
    // The screen goes first, as the host it uses keeps bare pointers to the views. Both go before
    // gpWPara stops pointing at this rig's para.
    screen.reset();
    for (auto& v : views)
        v.reset();
    gpWPara = savedPara;
    numCamera = savedCameras;
    gSource = savedSource;
    RegionEdit() = savedEdit;
}

void RegionScreenRig::WriteTemplate(int camera, int stage, int t, int level, int age)
{
    const QString path = CameraSlotData::TemplatePath(camera, stage, t);
    QDir().mkpath(QFileInfo(path).path());
    const cv::Mat image(H, W, CV_8UC1, cv::Scalar(level));
    WriteBmp(path, image.data, W, H, 8);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    // Set after the image is written, since writing stamps the file with the present time. An age
    // of 60 makes it a minute old.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
}

void RegionScreenRig::Build()
{
    // The views array has two places, so count must not exceed 2.
    for (int c = 0; c < count; ++c) {
        views[c] = std::make_unique<CammerWidget>(nullptr, c);
        views[c]->Complete();
        host.cameras[c] = views[c].get();
    }
    screen = std::make_unique<DrawROIWidget>(nullptr, &host);
}

int RegionScreenRig::TemplateLevel(int camera, int stage, int t)
{
    const CameraSlotData& d = *views[camera]->slot_data;
    // WriteTemplate fills the image with one level, so the first pixel speaks for all.
    if (!d.temp_valid[stage][t] || d.temp_image[stage][t].empty())
        return -1;
    return d.temp_image[stage][t][0];
}

int RegionScreenRig::FileLevel(int camera, int stage, int t)
{
    // Read from disk on each call, so a change made only in memory does not show here.
    BmpPixels file;
    if (!ReadBmp(CameraSlotData::TemplatePath(camera, stage, t), &file) || file.bytes.empty())
        return -1;
    return file.bytes[0];
}
