/*
 * Carries out the detection and polling cycles' requests on the real window, camera slots, message
 * boxes, lamps and records. Camera calls first resolve an index to a usable slot; without one they
 * do nothing or return a neutral value, so the cycle needs no widget checks of its own. A polled
 * frame goes from the capture buffer to new_frame, the engine judges it, and a copy goes to the
 * display buffers before the widget repaints. Judging may run on pool threads, but the calling
 * thread waits for it and then does the repainting and the ordered hand-over of results.
 */
#include "cycle/windowadapters.h"

#include <QMutexLocker>
#include <QTimer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "camera/cameraglobals.h"
#include "camera/cameraloss.h"
#include "camera/cammerwidget.h"
#include "camera/drawroiwidget.h"
#include "camera/framehandoff.h"
#include "core/globals.h"
#include "core/paneldevice.h"
#include "core/cycleglobals.h"
#include "cycle/cyclepaths.h"
#include "cycle/darorodava.h"
#include "cycle/detectioncycle.h"
#include "records/detectcyclesql.h"
#include "records/resstatisticsparam.h"
#include "settings/helpwidget.h"
#include "uikit/kitglobals.h"
#include "uikit/colorbutton.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/judgingseams.h"

void WindowCycleSinks::Record(const QString& text)
{
    window.InsertRecord(text);
}

void WindowCycleSinks::CycleTime(const QDateTime& start, double seconds)
{
    detectCycleInfo info;
    info.start = start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    info.duration = seconds;
    DetectCycleSQL::Instance()->insertDate(info);
}

void WindowCycleSinks::Statistics(int hour, bool ok, int camera, int stage)
{
    // Without a statistics object the result is dropped and the cycle carries on.
    if (gpResStatisticsParam)
        gpResStatisticsParam->Add(hour, ok, camera, stage);
}

void WindowCycleSinks::CountWrite()
{
    window.CountWrite();
}

void WindowCycleSinks::RaiseSaveFlag(int camera, int stage, int kind)
{
    // The three indices address fixed arrays, so they are checked before the lock is taken.
    if (camera < 0 || camera >= 8 || stage < 0 || stage >= 8 || kind < 0 || kind > 1)
        return;
    // The image test and the flag write share one lock, so another holder of this mutex cannot
    // come between them.
    QMutexLocker lock(pMutexSaveFail);
    // A slot whose image was never allocated has nothing to save.
    if (gpFailImage[camera][stage][kind])
        gisSaveFail[camera][stage][kind] = true;
}

void WindowCycleSinks::Led(int bit, bool on)
{
    LEDOnOff(bit, on ? 1 : 0);
}

void WindowCycleSinks::Backlight(bool on)
{
    LCDOnOff(on ? 1 : 0);
}

WindowCycleCameras::WindowCycleCameras(DaRoRodava& window) : window(window), pool(new QThreadPool)
{
    // One thread per camera at most; the GUI thread waits while they judge.
    pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));
    // A negative timeout keeps idle threads alive, so a stage judged after a long pause does not
    // have to create them again.
    pool->setExpiryTimeout(-1);
}

WindowCycleCameras::~WindowCycleCameras()
{
    delete pool;  // waits for nothing: every judging has ended before its call returned
}

int WindowCycleCameras::Count()
{
    return std::clamp(numCamera, 0, 8);
}

// The gate for nearly all camera access: a non-null result has a valid index, a full widget, an
// engine and an active_roi, so callers use those without testing them again.
CammerWidget* WindowCycleCameras::Slot(int camera) const
{
    if (camera < 0 || camera >= 8)
        return nullptr;
    CammerWidget* w = window.camera_widget[camera];
    return w && w->IsFull() && w->engine && w->active_roi ? w : nullptr;
}

// For callers that also index arrays by stage: a stage outside 0 to 7 is treated like a missing
// slot.
CammerWidget* WindowCycleCameras::Slot(int camera, int stage) const
{
    return stage >= 0 && stage < 8 ? Slot(camera) : nullptr;
}

bool WindowCycleCameras::Lost()
{
    return gisLost != 0;
}

// The camera number counts only while a loss stands; otherwise -1, which matches no camera in the
// cycle's comparisons.
int WindowCycleCameras::LostCamera()
{
    return gisLost ? gLostCamera : -1;
}

// Runs on a pool thread when several cameras are judged, so it must not touch the widget's
// painting: Qt allows update() on the GUI thread only, and the callers do it afterwards. The copy
// follows Run so that the picture shown belongs to the verdict.
void WindowCycleCameras::JudgeSlot(CammerWidget* w, int stage, bool showCorrected)
{
    w->engine->ShapeMatch();
    w->engine->Run(stage);
    CopyShownFrame(w, showCorrected ? w->slot_data->detect_frame : w->slot_data->new_frame);
}

void WindowCycleCameras::Judge(int camera, int stage, bool showCorrected)
{
    CammerWidget* w = Slot(camera, stage);
    if (!w)
        return;
    JudgeSlot(w, stage, showCorrected);
    w->update();
}

namespace {

// A function-local static is built on first use, so setting a trace does not depend on the
// initialisation order of other globals.
JudgingTrace& judgingTrace()
{
    static JudgingTrace trace;
    return trace;
}

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts the calling thread's processor time only, so both readings of a difference must be taken
// on the same thread. Wall time well above it means the thread was waiting or not scheduled.
qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

// Returns the previous trace so that a caller can put it back; an empty one switches the timing
// off.
JudgingTrace SetJudgingTrace(JudgingTrace trace)
{
    return std::exchange(judgingTrace(), std::move(trace));
}

void WindowCycleCameras::JudgeStage(const QList<int>& cameras, int stage, bool showCorrected)
{
    struct Judging {
        CammerWidget* slot;
        JudgingSeams::JudgingOutput output;
        qint64 startNs = 0;
        qint64 wallNs = 0;
        qint64 cpuNs = 0;
    };
    // The list is complete before any judging starts and does not grow afterwards, so the pointers
    // to each element's output stay valid on the pool threads. Cameras without a usable slot are
    // left out.
    std::vector<Judging> judging;
    for (int c : cameras)
        if (CammerWidget* w = Slot(c, stage))
            judging.push_back({w, {}});
    // Read once, so that the start and end readings are either both taken or both skipped.
    const bool traced = bool(judgingTrace());
    StageJudgingTrace trace;
    trace.startNs = traced ? SteadyNs() : 0;
    const auto judgeOne = [stage, showCorrected, traced](Judging& j) {
        const qint64 cpu = traced ? ThreadCpuNs() : 0;
        j.startNs = traced ? SteadyNs() : 0;
        JudgeSlot(j.slot, stage, showCorrected);
        if (traced) {
            j.wallNs = SteadyNs() - j.startNs;
            j.cpuNs = ThreadCpuNs() - cpu;
        }
    };
    // One slot or one thread gains nothing from the pool. The cameras then run in list order on
    // the calling thread, so no output has to be captured and sorted.
    if (judging.size() < 2 || pool->maxThreadCount() < 2) {
        for (Judging& j : judging) {
            judgeOne(j);
            j.slot->update();
        }
    } else {
        // Each engine reads and writes its own slot only; the record lines and the plant
        // link's region results are kept per camera and handed on in camera order.
        QtConcurrent::blockingMap(pool, judging, [&judgeOne](Judging& j) {
            // The capture target belongs to the thread, not to the camera. It is cleared after
            // each judging because threads are reused and the output it points to goes away with
            // this call.
            JudgingSeams::CaptureOnThisThread(&j.output);
            judgeOne(j);
            JudgingSeams::CaptureOnThisThread(nullptr);
        });
        // blockingMap has returned, so every engine is finished and the outputs can be read
        // without a lock. List order decides here, whichever camera finished first.
        for (const Judging& j : judging) {
            JudgingSeams::HandOn(j.output);
            j.slot->update();
        }
    }
    if (!traced)
        return;
    trace.endNs = SteadyNs();
    trace.cameras = int(judging.size());
    for (const Judging& j : judging) {
        // The latest start shows how long the last camera waited for a thread. Wall and processor
        // maxima are taken separately and may come from different cameras.
        trace.lastStartNs = std::max(trace.lastStartNs, j.startNs);
        trace.slowestWallNs = std::max(trace.slowestWallNs, j.wallNs);
        trace.slowestCpuNs = std::max(trace.slowestCpuNs, j.cpuNs);
    }
    judgingTrace()(trace);
}

bool WindowCycleCameras::CameraOk(int camera)
{
    CammerWidget* w = Slot(camera);
    // A missing slot counts as OK; otherwise an unused position would make the whole stage NG.
    return !w || w->slot_data->camera_ok;
}

void WindowCycleCameras::SetCameraOk(int camera, bool ok)
{
    if (CammerWidget* w = Slot(camera))
        w->slot_data->camera_ok = ok;
}

bool WindowCycleCameras::HasCamera(int camera)
{
    // The cycle waits for fresh frames only from cameras that pass this test, so with no camera
    // family selected a stage is judged without waiting.
    return gCameraID != CameraFamily::kNone && camera >= 0 && camera < Count();
}

void WindowCycleCameras::SetNoFrame(int camera, int stage)
{
    CammerWidget* w = Slot(camera, stage);
    if (!w)
        return;
    // The camera is NG while its regions are all set OK: no region was examined, so none may be
    // counted as failed, marked from an earlier verdict or passed on as a cavity fault.
    w->slot_data->camera_ok = false;
    for (int r = 0; r < 50; ++r)
        w->slot_data->roi_ok[stage][r] = true;
    w->update();
}

void WindowCycleCameras::DeclareLost(int camera)
{
    CameraLost(camera);
}

int WindowCycleCameras::RegionCount(int camera, int stage)
{
    CammerWidget* w = Slot(camera);
    // The stored count is limited to 50, the length of the region arrays, so callers can loop up
    // to it without a further check.
    return w && stage >= 0 && stage < 8 ? std::clamp(w->active_roi->roi_count[stage], 0, 50) : 0;
}

bool WindowCycleCameras::RegionOk(int camera, int stage, int region)
{
    CammerWidget* w = Slot(camera);
    // Anything that does not exist is reported OK, so it never adds to a region's NG count.
    if (!w || stage < 0 || stage >= 8 || region < 0 || region >= 50)
        return true;
    return w->slot_data->roi_ok[stage][region];
}

int WindowCycleCameras::OutputPoint(int camera, int stage, int region)
{
    CammerWidget* w = Slot(camera);
    return w && region >= 0 && region < 50 ? w->active_roi->output_point[region] : 0;
}

void WindowCycleCameras::AddRegionNg(int camera, int stage, int region)
{
    CammerWidget* w = Slot(camera);
    if (w && stage >= 0 && stage < 8 && region >= 0 && region < 50)
        ++w->active_roi->roi_ng_count[stage][region];
}

void WindowCycleCameras::ResetResults(int camera, int dNum)
{
    CammerWidget* w = Slot(camera);
    if (!w)
        return;
    w->slot_data->camera_ok = true;
    // Only the first dNum stages are cleared; results of later stages keep their values.
    for (int s = 0; s < std::clamp(dNum, 0, 8); ++s) {
        for (int r = 0; r < 50; ++r) {
            w->slot_data->roi_ok[s][r] = true;
            w->slot_data->roi_value[s][r] = 0;
        }
    }
}

void WindowCycleCameras::ClearAlarmHandled(int camera, int stage)
{
    if (CammerWidget* w = Slot(camera, stage))
        w->no_check[stage] = false;
}

bool WindowCycleCameras::RetrainNeeded(int camera, int stage)
{
    CammerWidget* w = Slot(camera, stage);
    return w && w->retrain_needed[stage];
}

void WindowCycleCameras::ClearRetrainNeeded(int camera, int stage)
{
    if (CammerWidget* w = Slot(camera, stage))
        w->retrain_needed[stage] = false;
}

void WindowCycleCameras::SaveReTrainImage(int camera, int stage)
{
    if (CammerWidget* w = Slot(camera, stage))
        w->SaveReTrainImage(stage);
}

void WindowCycleCameras::SaveOriginal(int camera, int stage, int ringNo)
{
    CammerWidget* w = Slot(camera, stage);
    // ringNo forms the file name, so number 0 overwrites the oldest picture once the caller's ring
    // of 200 has gone round.
    if (!w || ringNo < 0 || ringNo > 199)
        return;
    const std::vector<unsigned char>& frame = w->slot_data->new_frame;
    const int depth = gisColor ? 32 : 8;
    // The writer reads the full picture from a bare pointer, so a short frame is refused first.
    // The cast makes the product size_t before it can overflow int: 640 x 480 in colour needs
    // 1228800 bytes.
    if (frame.size() < static_cast<size_t>(gImageW) * gImageH * (depth / 8))
        return;
    // Indices count from 0 but the folders from 1: camera 0, stage 2 goes to camera 1, stage 3.
    const QString dir = CyclePaths::OriginalDir(camera + 1, stage + 1);
    CyclePaths::MakeDir(dir);
    // A frame that cannot be written is only missing from the capture; the cycle goes on.
    WriteBmp(dir + QStringLiteral("/template%1.bmp").arg(ringNo), frame.data(), gImageW, gImageH, depth);
}

void WindowCycleCameras::PushNgFrame(int camera, int stage)
{
    CammerWidget* w = Slot(camera, stage);
    if (!w)
        return;
    const std::vector<unsigned char>& corrected = w->slot_data->detect_frame;
    // A reference, so the new count is stored in the widget. It runs 0, 1, 2, 3, 4, 5, 3, 4 and so
    // on: modulo 3 it gives the next place to write, and a value of 3 or more tells that the ring
    // is full.
    int& count = w->ng_count[stage];
    count = std::max(count, 0);
    // The ring's buffers are made as it fills; without the memory the frame is not kept.
    std::vector<unsigned char>* kept = w->NgImage(stage, count % 3);
    // The copy below does not resize its target, so the sizes must match. Leaving here keeps the
    // counter unchanged, and it never counts a frame that was not stored.
    if (!kept || kept->size() != corrected.size())
        return;
    std::copy(corrected.begin(), corrected.end(), kept->begin());
    // Past three frames only the place in the ring matters: the counter stays small.
    count = count >= 3 ? 3 + (count + 1) % 3 : count + 1;
}

void WindowCycleCameras::StartNgBlink(int camera)
{
    CammerWidget* w = Slot(camera);
    // Starting a timer that is already running restarts its interval, so a repeated alarm only
    // shifts the next tick of the one-second blink.
    if (w && w->alarm_timer)
        w->alarm_timer->start(1000);
}

void WindowCycleCameras::SaveFailImage(int camera, int stage, int kind)
{
    if (CammerWidget* w = Slot(camera, stage))
        w->SaveFailImage(stage, kind);
}

void WindowCycleCameras::UpdateFailImage(int camera, int stage, int kind)
{
    if (CammerWidget* w = Slot(camera, stage))
        w->UpdateFailImage(stage, kind);
}

void WindowCycleCameras::CameraChangeTrig(int camera)
{
    if (CammerWidget* w = Slot(camera))
        w->CameraChangeTrig(true);
}

void WindowCycleCameras::Retrain(int camera, int stage)
{
    CammerWidget* w = Slot(camera);
    if (!w || stage < 0 || stage >= 8)
        return;
    w->engine->CreateShape(stage);
    w->engine->VarTrain(stage);
}

void WindowCycleCameras::Repaint(int camera)
{
    if (CammerWidget* w = Slot(camera))
        w->update();
}

void WindowCycleCameras::RepaintArea(int camera, const QRect& area)
{
    if (CammerWidget* w = Slot(camera))
        w->update(area);
}

int WindowCycleCameras::AcquisitionStarts(int camera)
{
    CammerWidget* w = Slot(camera);
    return w ? w->acquisition_starts : 0;
}

bool CopyShownFrame(CammerWidget* view, const std::vector<unsigned char>& frame)
{
    // show_frame is filled in place and must already have the frame's size. On a mismatch, or
    // without an image to show, the old picture stays and the caller learns of it by false.
    if (view->show_frame.size() != frame.size() || view->show_image.isNull())
        return false;
    std::copy(frame.begin(), frame.end(), view->show_frame.begin());
    // This header wraps show_buffer without owning it. Both branches below write a picture of the
    // same size and type, so OpenCV keeps this memory instead of allocating a new one. The buffer
    // therefore has to hold four bytes per pixel, for grey cameras too.
    const cv::Mat shown(gImageH, gImageW, CV_8UC4, view->show_buffer.data());
    if (gisColor)
        cv::Mat(gImageH, gImageW, CV_8UC4, view->show_frame.data()).copyTo(shown);
    else
        cv::cvtColor(cv::Mat(gImageH, gImageW, CV_8UC1, view->show_frame.data()), shown, cv::COLOR_GRAY2BGRA);
    return true;
}

void ShowFrame(DaRoRodava& window, CammerWidget* view, const std::vector<unsigned char>& frame)
{
    // Repaints only after a successful copy; a refused frame would just draw the old picture
    // again.
    if (CopyShownFrame(view, frame))
        view->update();
}

void WindowCycleScreen::Repaint()
{
    window.update();
}

bool WindowCycleScreen::SettingsVisible()
{
    return window.SettingsVisible();
}

void WindowCycleScreen::SetSkipButtonText(const QString& text)
{
    if (window.index_button)
        window.index_button->btnSkip->setText(text);
}

void WindowCycleScreen::SetStartStopButtonText(const QString& text)
{
    if (window.index_button)
        window.index_button->btnStartStop->setText(text);
}

void WindowCycleScreen::ShowAlarm()
{
    // Every camera in view with its NG marks; nothing covers them.
    if (window.help_widget)
        window.help_widget->hide();
    if (window.settings_widget)
        window.settings_widget->hide();
    if (window.index_button)
        window.index_button->SlotShowHideTimeout();
    // A selection equal to the camera count is the layout's code for the grid. It has to be set
    // before ChangeCammer, which lays the views out from it.
    window.state.shownCamera = std::clamp(numCamera, 0, 8);
    window.ChangeCammer();
    // The region editor opens on the live image of the alarm.
    if (window.roi_widget)
        window.roi_widget->Reset(false);
    window.update();
}

void WindowCycleScreen::CloseAlarm()
{
    if (window.roi_widget)
        window.roi_widget->Restart();
    window.update();
}

void WindowCycleScreen::SaveEditsAndShowNormal()
{
    // The edits are saved before gSource is reset, so SlotSaveData still runs with the source they
    // were made on.
    if (window.roi_widget)
        window.roi_widget->SlotSaveData();
    gSource = -1;
}

void WindowCycleScreen::CheckArea()
{
    window.CheckArea(false);
}

void WindowCycleScreen::ReDetect()
{
    // The region editor's re-detect button: the alarmed stage judged again on the
    // current frames (cameras whose alarm was handled left out), a held NG image gets
    // the re-detection caption, and an all-OK decision ends the alarm.
    if (window.roi_widget)
        window.roi_widget->SlotReCheck();
}

bool WindowCycleScreen::ContinuousNgBoxVisible()
{
    // A box that was never created counts as not visible.
    return gContinuousNgWarnBox && gContinuousNgWarnBox->isVisible();
}

void WindowCycleScreen::ShowContinuousNgBox()
{
    if (gContinuousNgWarnBox)
        gContinuousNgWarnBox->show();
}

void WindowCycleScreen::ShowWarning(const QString& text)
{
    if (!gpWarnBox)
        return;
    // The text is set before the box is shown, so it never appears with the previous warning. The
    // update also covers a box that was already open, where show() changes nothing.
    gpWarnBox->setText(text);
    gpWarnBox->show();
    gpWarnBox->update();
}

void WindowCycleScreen::HideWarning()
{
    if (gpWarnBox)
        gpWarnBox->hide();
}

int WindowPollingCameras::Count()
{
    return std::clamp(numCamera, 0, 8);
}

bool WindowPollingCameras::Lost()
{
    return gisLost != 0;
}

void WindowPollingCameras::Check(int camera)
{
    CameraCheck(camera);
}

void WindowPollingCameras::Restart()
{
    CameraRestart();
}

void WindowPollingCameras::WhiteBalance(int camera)
{
    // The slot array is indexed directly here and in TakeFrame and Refresh, so camera must be from
    // 0 to below Count().
    if (CammerWidget* w = window.camera_widget[camera])
        w->SetWB();
}

bool WindowPollingCameras::TakeFrame(int camera)
{
    CammerWidget* w = window.camera_widget[camera];
    if (!w || !w->IsFull())
        return false;
    std::vector<unsigned char>& work = w->slot_data->new_frame;
    // The smaller of the two buffers limits the copy, so neither is overrun if their sizes differ.
    const size_t bytes = std::min(work.size(), w->capture_buffer.size());
    // The leading :: selects the free function; without it the name would find this method. False
    // means no new frame was taken, and mean_gray then keeps its last value.
    if (!::TakeFrame(camera, w->capture_buffer.data(), work.data(), bytes))
        return false;
    // At most gImageLen bytes are averaged, fewer if the buffer is shorter. The matrix is a
    // one-row view of the frame, not a copy, and the mean loses its fraction: 127.9 becomes 127.
    const int grey = std::min<int>(gImageLen, static_cast<int>(work.size()));
    w->mean_gray = static_cast<int>(cv::mean(cv::Mat(1, grey, CV_8UC1, work.data()))[0]);
    return true;
}

void WindowPollingCameras::Refresh(int camera)
{
    CammerWidget* w = window.camera_widget[camera];
    if (!w || !w->IsFull())
        return;
    // Shows the frame as taken, not detect_frame, so a live picture does not depend on any judging
    // having run.
    ShowFrame(window, w, w->slot_data->new_frame);
}

bool WindowPollingScreen::LostComBoxVisible()
{
    return gpLostComWarnBox && gpLostComWarnBox->isVisible();
}

void WindowPollingScreen::ShowLostComBox(const QString& text)
{
    if (!gpLostComWarnBox)
        return;
    gpLostComWarnBox->setText(text);
    gpLostComWarnBox->show();
}

// Changes the text without opening the box, so a box that is hidden stays hidden; ShowLostComBox
// is the call that brings it up.
void WindowPollingScreen::SetLostComText(const QString& text)
{
    if (!gpLostComWarnBox)
        return;
    gpLostComWarnBox->setText(text);
    gpLostComWarnBox->update();
}

void WindowPollingScreen::RepaintIOStatus()
{
    if (window.io_status)
        window.io_status->update();
}

int WindowPollingScreen::ImageSource()
{
    return gSource;
}
