#include "camera/cammerwidget.h"

#include <algorithm>
#include <cstdio>

#include <QTimer>

#include "camera/cameraglobals.h"
#include "camera/camerathread.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "core/windowlink.h"
#include "netlink/network.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"

namespace {

// What the family's library (or our reduction of its frame) writes into sdk_buffer
// before the hand-off; the families that hand their own buffer over need none.
size_t SdkOutputBytes(int family, size_t pixels)
{
    const bool colour = gisColor && gSensorColor;
    switch (family) {
    case CameraFamily::kGx:
        return pixels;  // the contrast-corrected frame
    case CameraFamily::kMind:
        return pixels * (colour ? 3 : 1);  // the processed frame
    case CameraFamily::kHik:
        return colour ? pixels * 3 : 0;  // the converted colour frame
    case CameraFamily::kDvp:
        return pixels;  // a 24-bit frame reduced to grey
    default:
        return 0;
    }
}

}  // namespace

CammerWidget* SlotWidget(int slot)
{
    if (slot < 0 || slot >= 8)
        return nullptr;
    return MainWindowLink().cameraWidget[slot];
}

CammerWidget::CammerWidget(QWidget* parent, int slot)
    : QWidget(parent), camera_slot(slot),
      main_window(parent && parent == MainWindowLink().window ? parent : nullptr)
{
    // The V4L2 filter terms from the settings in force.
    const WizardPara* para = gpWPara;
    const int s = std::clamp(slot, 0, 7);
    filter_terms[0] = FilterTerm("eq=contrast=%f:", para ? para->contrast[s] * 0.02 - 2 : 0.0);
    filter_terms[1] = FilterTerm("gamma=%f,", para ? para->gamma[s] * 0.0396 + 0.1 : 0.1);
    filter_terms[2] = FilterTerm("unsharp=5:5:%f", para ? para->sharp[s] * 0.05 : 0.0);
    filter_terms[3].clear();

    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hide();

    // What every slot needs to receive frames.
    const size_t frameBytes = static_cast<size_t>(std::max(gColorLen, 0));
    const size_t pixels = static_cast<size_t>(std::max(gImageLen, 0));
    capture_buffer.assign(frameBytes, 0);
    sdk_buffer.assign(SdkOutputBytes(gCameraID, pixels), 0);
    if (gisColor)
        color_buffer.assign(frameBytes, 0);
    show_frame.assign(frameBytes, 0);
    show_buffer.assign(pixels * 4, 0);
    show_image = QImage(show_buffer.data(), gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
    last_select = -1;
    select_roi = -1;
    mean_gray = 0;

    // The camera, counted when it opened.
    CameraOpen();
    if (IsOpen())
        numCamera = std::min(numCamera + 1, 8);
    else if (slot > 0)
        return;
    BuildFull(true);
}

std::vector<unsigned char>* CammerWidget::NgImage(int stage, int k)
{
    if (!IsFull() || stage < 0 || stage >= 8 || k < 0 || k >= 3)
        return nullptr;
    if (ng_image[stage].size() != 3)
        ng_image[stage].resize(3);
    std::vector<unsigned char>& buffer = ng_image[stage][k];
    return CameraSlotData::MakeBuffer(buffer, static_cast<size_t>(std::max(gColorLen, 0))) ? &buffer : nullptr;
}

void CammerWidget::Complete()
{
    if (!IsFull())
        BuildFull(false);
}

void CammerWidget::BuildFull(bool start)
{
    // Frame and result buffers, templates, recent NG frames.
    slot_data = std::make_unique<CameraSlotData>(camera_slot);
    ctrl_index = -1;
    drawing = 0;
    shape_drag = false;
    poly_count = 0;
    poly_drag = false;
    mouse_down = false;
    // The region parameter panel.
    BuildPanel();
    slot_data->camera_ok = true;
    alarm_blink = 0;
    for (int d = 0; d < std::min(gDNum, 8); ++d)
        resample_wanted[d] = false;
    slot_data->LoadTemplates();
    ng_index = 0;
    for (int d = 0; d < std::min(gDNum, 8); ++d) {
        ng_count[d] = 0;
        no_check[d] = false;
        ng_image[d].assign(3, {});
    }
    // Ignore masks.
    LoadIgnorePoint();
    // Region records and the engine, which trains the enabled stages.
    active_roi = new CammerSingleton(camera_slot);
    active_roi->LoadDatafromFile(slot_data->roi_mask);
    edit_roi = new CammerSingleton(camera_slot);
    slot_data->edit_roi = edit_roi;
    BindDrawing(edit_roi, slot_data.get());
    engine = new CammerRecong(active_roi, slot_data.get());
    if (start)
        CameraStart();
    // The plant link's shared frame of this camera.
    if (gpWPara && gpWPara->video_type == 2 && IsOpen() && gpWPara->cnt_net_enable && gpNet && gpNet->linkOpen)
        gpNet->CNT_AddUseMemory(camera_slot, gImageW, gImageH, show_buffer.data());
    // The NG blink and the view's moving state.
    alarm_timer = new QTimer(this);
    connect(alarm_timer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    move_all = 0;
    para_switch = false;
}

CammerWidget::~CammerWidget()
{
    // Slots live as long as the process; tests that end one stop its camera first.
    if (IsOpen()) {
        CameraStop();
        CameraClose();
    }
    if (grab_thread) {
        grab_thread->running = false;
        grab_thread->wait();
    }
}

bool CammerWidget::IsOpen() const
{
    return main_window && MainWindowLink().cameraOpen[camera_slot];
}

const WizardPara& CammerWidget::Settings() const
{
    static const WizardPara defaults;
    const QWidget* settings = *MainWindowLink().settingsWidget;
    if (main_window && settings && settings->isVisible() && gpWParaBak)
        return *gpWParaBak;
    return gpWPara ? *gpWPara : defaults;
}
