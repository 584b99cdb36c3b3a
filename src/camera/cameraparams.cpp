// Camera settings applied through each family's library: every setting is a small
// integer scale mapped onto the range the camera reports.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QDebug>
#include <QMutexLocker>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/camerathread.h"
#include "camera/framehandoff.h"
#include "camera/sdk/ueyesdk.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/imageglobals.h"

namespace {

// A value read back from a camera, into a setting scale of `steps` over [min, max];
// 0 when the camera reports no usable range.
int ScaleBack(double value, double min, double max, double steps)
{
    // One setting step is worth this many camera units. A range of 0..16 over 64 steps gives 0.25,
    // so a value of 4 reads back as 16. The result is cut toward zero and is not clamped, so a
    // value outside the range gives a setting outside the scale.
    const double step = (max - min) / steps;
    return step > 0 ? static_cast<int>((value - min) / step) : 0;
}

// The integer-step form of the MindVision setters: value = min + ((max - min) div steps) v.
int StepBack(int value, int min, int max, int steps)
{
    // The division is cut to an integer on purpose here, because the setters cut it the same way:
    // 0..255 over 100 steps gives 2, so a value of 50 reads back as 25. A range of 0..60 gives
    // step 0 and therefore setting 0.
    const int step = (max - min) / steps;
    return step > 0 ? (value - min) / step : 0;
}

}  // namespace

// The format must hold exactly one floating-point conversion; the text is cut at 63 characters.
std::string CammerWidget::FilterTerm(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// The terms are joined without separators, so each must bring its own and the order matters:
// "eq=contrast=0.800000:" then "gamma=1.684000," then "unsharp=5:5:0.000000" form one eq filter
// followed by one unsharp filter.
std::string CammerWidget::FilterDescription() const
{
    return filter_terms[0] + filter_terms[1] + filter_terms[2] + filter_terms[3];
}

// The setters here call it with v4l2_lock held, after changing their term.
int CammerWidget::init_filters(const char* description)
{
    return av_input.init_filters(description);
}

// Applies exposure, auto exposure and wide dynamic range as far as the family's branch supports
// them, then renews the white balance. expose_time is in milliseconds except for GX, where it is a
// percentage of the camera's range.
void CammerWidget::SetExposeTime()
{
    if (!IsOpen())
        return;
    const WizardPara& p = Settings();
    const int s = camera_slot;
    const int e = p.expose_time[s];
    const int ae = p.enable_auto_exposure;
    const int wdr = p.enable_auto_wdr;
    switch (gCameraID) {
    case CameraFamily::kGx: {
        const GxSdk* gx = Gx();
        if (ae) {
            gx->GXSetEnum(gx_handle, GxFeature::kExposureAuto, 1);
        } else {
            // Automatic exposure goes off first, as it would otherwise keep replacing the time
            // written below.
            gx->GXSetEnum(gx_handle, GxFeature::kExposureAuto, 0);
            GxFloatRange range{};
            // With a range of 20..1000020 and e = 10 the result is 100020; the fraction is
            // dropped. If the range cannot be read, e itself is sent.
            const double value = gx->GXGetFloatRange(gx_handle, GxFeature::kExposureTime, &range) == 0
                                     ? static_cast<int>(range.min + e * (range.max - range.min) / 100)
                                     : e;
            gx->GXSetFloat(gx_handle, GxFeature::kExposureTime, value);
        }
        gx->GXSetEnum(gx_handle, GxFeature::kWideDynamicRange, wdr);
        break;
    }
    case CameraFamily::kUeye: {
        // This library takes milliseconds in a double, so there is no factor of 1000; the 8 passed
        // with it is the size of that double.
        double ms = e;
        Ueye()->is_Exposure(ueye_handle, UeyeConst::kExposureSet, &ms, 8);
        break;
    }
    case CameraFamily::kMind: {
        const MindSdk* mind = Mind();
        mind->CameraSetAeState(mv_handle, ae);
        // The time is written only in manual mode, converted from milliseconds to microseconds: 15
        // becomes 15000.
        if (!ae)
            mind->CameraSetExposureTime(mv_handle, e * 1000.0);
        // The wide dynamic range switch is sent as a command string.
        mind->CameraCommonCall(mv_handle, wdr ? "set_awdr_enable(true)" : "set_awdr_enable(false)", nullptr, 0);
        break;
    }
    case CameraFamily::kHik: {
        const HikSdk* hik = Hik();
        // Both modes are set to 0 before the time is written; the auto exposure and wide dynamic
        // range settings are not used for this family.
        hik->MV_CC_SetEnumValue(hik_handle, "ExposureMode", 0);
        hik->MV_CC_SetEnumValue(hik_handle, "ExposureAuto", 0);
        hik->MV_CC_SetFloatValue(hik_handle, "ExposureTime", e * 1000.0f);
        break;
    }
    case CameraFamily::kImv: {
        // Leaving early here or after a failed write skips SetWB, which costs nothing because
        // SetWB has no action for this family.
        if (!imv_handle)
            return;
        const int32_t result = Imv()->IMV_SetDoubleFeatureValue(imv_handle, "ExposureTime", e * 1000.0);
        if (result != 0) {
            qDebug().noquote() << QStringLiteral("set ExposureTime value = %1 fail, ErrorCode[%2]").arg(e).arg(result);
            return;
        }
        break;
    }
    case CameraFamily::kDvp: {
        const DvpSdk* dvp = Dvp();
        if (ae) {
            dvp->dvpSetAeOperation(dvp_handle, 2);
        } else {
            // As with GX, the automatic operation is switched off before the manual time is set.
            dvp->dvpSetAeOperation(dvp_handle, 0);
            dvp->dvpSetExposure(dvp_handle, e * 1000.0);
        }
        dvp->dvpSetConfigString(dvp_handle, "HdrEnable", wdr ? "true" : "false");
        break;
    }
    default:
        break;
    }
    // The right balance shifts with the exposure, so it is measured anew after each change.
    SetWB();
}

// The gain setting runs from 0 to 64 and is mapped linearly onto the camera's own range: with
// 0..16 a setting of 32 gives 8. RestoreDefaultSettings reads it back with the same 64 steps, so
// both must change together.
void CammerWidget::SetAdjustPlus()
{
    if (!IsOpen())
        return;
    const int g = Settings().adjust_plus[camera_slot];
    switch (gCameraID) {
    case CameraFamily::kGx: {
        GxFloatRange range{};
        Gx()->GXGetFloatRange(gx_handle, GxFeature::kGain, &range);
        Gx()->GXSetFloat(gx_handle, GxFeature::kGain, range.min + (range.max - range.min) * g / 64);
        break;
    }
    case CameraFamily::kUeye:
        // Passed on without scaling, the same value for the master gain and the three colour
        // gains.
        Ueye()->is_SetHardwareGain(ueye_handle, g, g, g, g);
        break;
    case CameraFamily::kMind: {
        int32_t min = 0, max = 0;
        Mind()->CameraGetAeAnalogGainRange(mv_handle, &min, &max);
        // Dividing by 64.0 keeps the arithmetic in floating point. For a range of 0..10 and g = 32
        // this gives 5, where an integer step of 10 / 64 would be 0 and pin the gain to the
        // minimum.
        Mind()->CameraSetAnalogGain(mv_handle, static_cast<int32_t>(min + (max - min) * g / 64.0));
        break;
    }
    case CameraFamily::kHik: {
        HikFloatValue range{};
        Hik()->MV_CC_GetGain(hik_handle, &range);
        // Automatic gain is turned off first, since it would otherwise govern the value written
        // next.
        Hik()->MV_CC_SetEnumValue(hik_handle, "GainAuto", 0);
        Hik()->MV_CC_SetFloatValue(hik_handle, "Gain", range.min + (range.max - range.min) * g / 64.0f);
        break;
    }
    case CameraFamily::kImv: {
        if (!imv_handle)
            return;
        double min = 0, max = 0;
        Imv()->IMV_GetDoubleFeatureMin(imv_handle, "GainRaw", &min);
        Imv()->IMV_GetDoubleFeatureMax(imv_handle, "GainRaw", &max);
        const double value = min + (max - min) * g / 64;
        const int32_t result = Imv()->IMV_SetDoubleFeatureValue(imv_handle, "GainRaw", value);
        if (result != 0) {
            qDebug().noquote() << QStringLiteral("set GainRaw value = %1 fail, ErrorCode[%2]").arg(value, 0, 'g').arg(result);
            return;
        }
        break;
    }
    case CameraFamily::kDvp: {
        DvpFloatDescr descr{};
        Dvp()->dvpGetAnalogGainDescr(dvp_handle, &descr);
        Dvp()->dvpSetAnalogGain(dvp_handle, descr.min + (descr.max - descr.min) * g / 64.0f);
        break;
    }
    default:
        break;
    }
    SetWB();
}

// Sharpness is a percentage of the camera's range. Families without a branch here are left
// unchanged.
void CammerWidget::SetSharp()
{
    if (!IsOpen())
        return;
    const int v = Settings().sharp[camera_slot];
    switch (gCameraID) {
    case CameraFamily::kGx: {
        GxFloatRange range{};
        Gx()->GXGetFloatRange(gx_handle, GxFeature::kSharpness, &range);
        // The cast drops the fraction although the feature takes a float, so the camera gets whole
        // numbers.
        Gx()->GXSetFloat(gx_handle, GxFeature::kSharpness, static_cast<int>(range.min + (range.max - range.min) / 100 * v));
        break;
    }
    case CameraFamily::kMind: {
        // The capability is read again at every call, so the range belongs to the camera now
        // behind the handle.
        Mind()->CameraGetCapability(mv_handle, &mv_capability);
        const MindRange r = mv_capability.sharpness;
        // The step is an integer: for 0..255 it is 2, so v = 50 gives 100. StepBack undoes exactly
        // this rounding; changing one form without the other would make restored settings drift.
        Mind()->CameraSetSharpness(mv_handle, r.min + ((r.max - r.min) / 100) * v);
        break;
    }
    case CameraFamily::kHik: {
        HikIntValue range{};
        Hik()->MV_CC_GetSharpness(hik_handle, &range);
        // The step keeps its fraction here, so a range narrower than 100 still responds to the
        // setting; only the final value is cut to an integer.
        Hik()->MV_CC_SetIntValue(hik_handle, "Sharpness",
                                 static_cast<uint32_t>(v * ((range.max - range.min) / 100.0) + range.min));
        break;
    }
    case CameraFamily::kImv: {
        int64_t min = 0, max = 0;
        Imv()->IMV_GetIntFeatureMin(imv_handle, "Sharpness", &min);
        Imv()->IMV_GetIntFeatureMax(imv_handle, "Sharpness", &max);
        Imv()->IMV_SetIntFeatureValue(imv_handle, "Sharpness", static_cast<int64_t>(min + (max - min) / 100.0 * v));
        break;
    }
    case CameraFamily::kV4l2: {
        // Held over both the term and the rebuild, so no other holder of the lock meets a new term
        // together with the old filters.
        QMutexLocker lock(&v4l2_lock);
        // Setting 20 gives an amount of 1.0 and setting 100 gives 5.0; 0 leaves the picture
        // unsharpened.
        filter_terms[2] = FilterTerm("unsharp=5:5:%f", v * 0.05);
        init_filters(FilterDescription().c_str());
        break;
    }
    case CameraFamily::kDvp: {
        DvpIntDescr descr{};
        Dvp()->dvpGetSharpnessDescr(dvp_handle, &descr);
        Dvp()->dvpSetSharpness(dvp_handle, static_cast<int32_t>(v * ((descr.max - descr.min) / 100.0) + descr.min));
        break;
    }
    default:
        break;
    }
}

// Contrast runs from 0 to 200. For GX it is kept in the program, the other branches send it to the
// camera or into the filter chain.
void CammerWidget::SetContrast()
{
    if (!IsOpen())
        return;
    const int v = Settings().contrast[camera_slot];
    switch (gCameraID) {
    case CameraFamily::kGx: {
        // Nothing is sent to the camera: the value goes into gContrast, and the slot's mutex
        // guards it against other threads that take the same lock.
        QMutexLocker lock(pMutex[camera_slot]);
        // Shifts the setting down by 50 and caps it at 100: 0 gives -50, 100 gives 50, and 150 and
        // above give 100.
        gContrast[camera_slot] = v > 150 ? 100 : v - 50;
        break;
    }
    case CameraFamily::kMind: {
        Mind()->CameraGetCapability(mv_handle, &mv_capability);
        const MindRange r = mv_capability.contrast;
        // Uses the integer step that StepBack reverses: for 0..255 it is 1, so v = 100 lands 100
        // above the minimum.
        Mind()->CameraSetContrast(mv_handle, r.min + ((r.max - r.min) / 200) * v);
        break;
    }
    case CameraFamily::kV4l2: {
        QMutexLocker lock(&v4l2_lock);
        // Maps 0..200 onto -2..2; 140 gives 0.8, the value RestoreDefaultSettings writes straight
        // into this term.
        filter_terms[0] = FilterTerm("eq=contrast=%f:", v * 0.02 - 2);
        init_filters(FilterDescription().c_str());
        break;
    }
    case CameraFamily::kDvp: {
        DvpIntDescr descr{};
        Dvp()->dvpGetContrastDescr(dvp_handle, &descr);
        Dvp()->dvpSetContrast(dvp_handle, static_cast<int32_t>(descr.min + ((descr.max - descr.min) / 200.0) * v));
        break;
    }
    default:
        break;
    }
}

// Gamma runs from 0 to 250 over the camera's range. RestoreDefaultSettings divides by the same 250
// when it reads the value back.
void CammerWidget::SetGamma()
{
    if (!IsOpen())
        return;
    const int v = Settings().gamma[camera_slot];
    switch (gCameraID) {
    case CameraFamily::kGx: {
        GxFloatRange range{};
        Gx()->GXGetFloatRange(gx_handle, GxFeature::kGamma, &range);
        Gx()->GXSetFloat(gx_handle, GxFeature::kGamma, range.min + (range.max - range.min) / 250 * v);
        break;
    }
    case CameraFamily::kUeye: {
        // Sent without scaling. The call needs a pointer, hence the local copy, and the 4 is its
        // size in bytes.
        int32_t value = v;
        Ueye()->is_Gamma(ueye_handle, UeyeConst::kGammaSet, &value, 4);
        break;
    }
    case CameraFamily::kMind: {
        Mind()->CameraGetCapability(mv_handle, &mv_capability);
        const MindRange r = mv_capability.gamma;
        // An integer step again: a range of 0..500 gives 2, so v = 100 lands 200 above the
        // minimum.
        Mind()->CameraSetGamma(mv_handle, r.min + ((r.max - r.min) / 250) * v);
        break;
    }
    case CameraFamily::kHik: {
        HikFloatValue range{};
        Hik()->MV_CC_GetGamma(hik_handle, &range);
        Hik()->MV_CC_SetFloatValue(hik_handle, "Gamma", range.min + (range.max - range.min) / 250 * v);
        break;
    }
    case CameraFamily::kImv: {
        double min = 0, max = 0;
        Imv()->IMV_GetDoubleFeatureMin(imv_handle, "Gamma", &min);
        Imv()->IMV_GetDoubleFeatureMax(imv_handle, "Gamma", &max);
        Imv()->IMV_SetDoubleFeatureValue(imv_handle, "Gamma", min + (max - min) / 250 * v);
        break;
    }
    case CameraFamily::kV4l2: {
        QMutexLocker lock(&v4l2_lock);
        // Setting 0 gives 0.1 and 250 gives 10; 40 gives 1.684, the default written by
        // RestoreDefaultSettings.
        filter_terms[1] = FilterTerm("gamma=%f,", v * 0.0396 + 0.1);
        init_filters(FilterDescription().c_str());
        break;
    }
    case CameraFamily::kDvp: {
        DvpIntDescr descr{};
        Dvp()->dvpGetGammaDescr(dvp_handle, &descr);
        Dvp()->dvpSetGamma(dvp_handle, static_cast<int32_t>(descr.min + ((descr.max - descr.min) / 250.0) * v));
        break;
    }
    default:
        break;
    }
}

void CammerWidget::SetHMirror()
{
    if (!IsOpen())
        return;
    const int on = Settings().horizontal_mirror[camera_slot];
    // Only these two families mirror in the camera; for the others the setting has no effect here.
    // Direction 0 is horizontal and 1, in SetVMirror, vertical.
    if (gCameraID == CameraFamily::kMind)
        Mind()->CameraSetMirror(mv_handle, 0, on);
    else if (gCameraID == CameraFamily::kImv && imv_handle)
        Imv()->IMV_SetBoolFeatureValue(imv_handle, "ReverseX", on != 0);
}

void CammerWidget::SetVMirror()
{
    if (!IsOpen())
        return;
    const int on = Settings().vertical_mirror[camera_slot];
    if (gCameraID == CameraFamily::kMind)
        Mind()->CameraSetMirror(mv_handle, 1, on);
    else if (gCameraID == CameraFamily::kImv && imv_handle)
        Imv()->IMV_SetBoolFeatureValue(imv_handle, "ReverseY", on != 0);
}

// Triggers a white balance at the camera rather than setting fixed values. SetExposeTime and
// SetAdjustPlus end with it, because both alter the picture it is measured on; with gisColor off
// nothing is sent.
void CammerWidget::SetWB()
{
    if (!IsOpen() || !gisColor)
        return;
    if (gCameraID == CameraFamily::kMind)
        Mind()->CameraSetOnceWB(mv_handle);
    else if (gCameraID == CameraFamily::kHik)
        Hik()->MV_CC_SetBalanceWhiteAuto(hik_handle, 2);
}

// Switches between free running and external triggering according to enable_ext_trigger. The
// restart argument matters only for GX, the one branch that stops and restarts the acquisition
// itself.
void CammerWidget::CameraChangeTrig(bool restart)
{
    if (!IsOpen())
        return;
    // Counts every call on an open camera, whether or not the acquisition is restarted.
    ++acquisition_starts;
    // Without loaded settings the camera runs freely.
    const int t = gpWPara ? gpWPara->enable_ext_trigger : 0;
    switch (gCameraID) {
    case CameraFamily::kGx: {
        const GxSdk* gx = Gx();
        // The GX cameras always run continuously.
        if (restart)
            gx->GXSendCommand(gx_handle, GxFeature::kAcquisitionStop);
        // With restart set, the two modes are changed between the stop above and the start below,
        // so the stream does not run during the change.
        gx->GXSetEnum(gx_handle, GxFeature::kAcquisitionMode, 2);
        gx->GXSetEnum(gx_handle, GxFeature::kTriggerMode, 0);
        if (restart)
            gx->GXSendCommand(gx_handle, GxFeature::kAcquisitionStart);
        break;
    }
    case CameraFamily::kMind:
        Mind()->CameraSetTriggerMode(mv_handle, t ? 2 : 0);
        break;
    case CameraFamily::kHik:
        if (t) {
            Hik()->MV_CC_SetEnumValue(hik_handle, "TriggerMode", 1);
            // The source matters only with the trigger mode on, so switching back to free running
            // leaves it as it is.
            Hik()->MV_CC_SetEnumValue(hik_handle, "TriggerSource", 0);
        } else {
            Hik()->MV_CC_SetEnumValue(hik_handle, "TriggerMode", 0);
        }
        break;
    case CameraFamily::kImv:
        if (!imv_handle)
            break;
        if (t) {
            Imv()->IMV_SetEnumFeatureSymbol(imv_handle, "TriggerMode", "On");
            Imv()->IMV_SetEnumFeatureSymbol(imv_handle, "TriggerSource", "Line1");
        } else {
            Imv()->IMV_SetEnumFeatureSymbol(imv_handle, "TriggerMode", "Off");
        }
        break;
    case CameraFamily::kDvp:
        Dvp()->dvpSetTriggerState(dvp_handle, t != 0);
        break;
    default:
        break;
    }
    // A frame left from the previous mode is thrown away, so it cannot be taken for the first one
    // of the new mode.
    DropFrame(camera_slot);
    update();
}

// Applies capture_speed to all slots, not just one, stopping each open camera around the change.
// The number means something different for each family: a pixel clock, a speed level, a frame rate
// or a value kept in dvp_skip.
void CameraSetSpeed()
{
    const int p = gpWPara ? gpWPara->capture_speed : 0;
    for (int i = 0; i < std::min(numCamera, 8); ++i) {
        CammerWidget* w = SlotWidget(i);
        if (!w)
            continue;
        if (w->IsOpen())
            w->CameraStop();
        switch (gCameraID) {
        case CameraFamily::kUeye:
            if (w->IsOpen()) {
                uint32_t clock = static_cast<uint32_t>(p);
                Ueye()->is_PixelClock(w->ueye_handle, UeyeConst::kPixelClockSet, &clock, 4);
            }
            break;
        case CameraFamily::kMind:
            // Colour operation uses the next higher level: setting 1 sends 2 with gisColor on and
            // 1 without.
            if (w->IsOpen())
                Mind()->CameraSetFrameSpeed(w->mv_handle, gisColor ? p + 1 : p);
            break;
        case CameraFamily::kHik:
            if (w->IsOpen()) {
                // The rate on the next line takes effect only while this limit is enabled.
                Hik()->MV_CC_SetBoolValue(w->hik_handle, "AcquisitionFrameRateEnable", true);
                // Settings up to 4 stand for 20 frames per second, larger ones for the rate
                // itself: 3 gives 20 and 30 gives 30.
                Hik()->MV_CC_SetFloatValue(w->hik_handle, "AcquisitionFrameRate", p <= 4 ? 20.0f : static_cast<float>(p));
            }
            break;
        case CameraFamily::kDvp:
            // Nothing is sent to the camera; the value is only stored in the widget.
            w->dvp_skip = p;
            break;
        default:
            break;
        }
        // Called whether or not the widget is open, unlike the stop above.
        w->CameraStart();
    }
}

// First half of an automatic exposure run: the camera regulates itself until AutoExposeFinish
// freezes and reads the result, so the caller must leave it time in between. False means that
// nothing was started.
bool CammerWidget::AutoExposeStart()
{
    if (gCameraID != CameraFamily::kMind || !IsOpen())
        return false;
    const MindSdk* mind = Mind();
    mind->CameraSetAeState(mv_handle, 1);
    mind->CameraSetAeTarget(mv_handle, 120);
    // In microseconds, so the regulation may go up to 100 ms.
    mind->CameraSetAeExposureRange(mv_handle, 0.0, 100000.0);
    mind->CameraSetAntiFlick(mv_handle, 1);
    return true;
}

bool CammerWidget::AutoExposeFinish(double* microseconds, int* gain)
{
    if (gCameraID != CameraFamily::kMind || !IsOpen())
        return false;
    const MindSdk* mind = Mind();
    // Regulation is stopped before reading, so that the time and gain belong together and no
    // longer move. The gain is the camera's raw value, not the 0..64 setting, and on false the
    // caller's variables are left untouched.
    mind->CameraSetAeState(mv_handle, 0);
    double us = 0;
    int32_t analog = 0;
    mind->CameraGetExposureTime(mv_handle, &us);
    mind->CameraGetAnalogGain(mv_handle, &analog);
    *microseconds = us;
    *gain = analog;
    return true;
}

// Loads the camera's default set, puts back the image size and format the program needs where that
// load replaces them, then converts the camera's values into setting scales. The results go into
// gpWParaBak; gpWPara is not changed here.
void CammerWidget::RestoreDefaultSettings()
{
    if (!gpWParaBak)
        return;
    WizardPara& bak = *gpWParaBak;
    const int s = camera_slot;
    const int W = gImageW;
    const int H = gImageH;
    switch (gCameraID) {
    case CameraFamily::kMind: {
        if (!IsOpen())
            return;
        const MindSdk* mind = Mind();
        CameraStop();
        // Must come before the resolution and format calls, since the factory values would
        // overwrite them.
        mind->CameraLoadParameter(mv_handle, MindConst::kLoadFactory);
        MindResolution resolution{};
        resolution.index = MindConst::kCustomResolution;
        // Centres the image on the sensor: a width of 640 with gOW 1280 starts at 320. An image
        // larger than the sensor gives offset 0 instead of a negative one.
        resolution.hOffsetFov = std::max((gOW - W) / 2, 0);
        resolution.vOffsetFov = std::max((gOH - H) / 2, 0);
        resolution.widthFov = resolution.width = W;
        resolution.heightFov = resolution.height = H;
        mind->CameraSetImageResolution(mv_handle, &resolution);
        // Colour output needs both a colour sensor and colour operation; otherwise the image is
        // mono.
        mind->CameraSetIspOutFormat(mv_handle, gSensorColor && gisColor ? MindConst::kIspRgb8 : MindConst::kIspMono8);
        mind->CameraSetAeState(mv_handle, gpWPara ? gpWPara->enable_auto_exposure : 0);
        mind->CameraSetFrameSpeed(mv_handle, 0);
        double us = 0;
        int32_t gain = 0, sharp = 0, contrast = 0, gamma = 0, gmin = 0, gmax = 0;
        mind->CameraGetExposureTime(mv_handle, &us);
        mind->CameraGetAnalogGain(mv_handle, &gain);
        mind->CameraGetAeAnalogGainRange(mv_handle, &gmin, &gmax);
        mind->CameraGetSharpness(mv_handle, &sharp);
        mind->CameraGetContrast(mv_handle, &contrast);
        mind->CameraGetGamma(mv_handle, &gamma);
        mind->CameraGetCapability(mv_handle, &mv_capability);
        const MindCapability& c = mv_capability;
        // Microseconds are cut to whole milliseconds: 15500 becomes 15 and anything below 1000
        // becomes 0.
        bak.expose_time[s] = static_cast<int>(us / 1000);
        // SetAdjustPlus scales this gain in floating point, so it is read back with ScaleBack and
        // not with the integer form used below.
        bak.adjust_plus[s] = ScaleBack(gain, gmin, gmax, 64);
        // A range narrower than the scale steps gives 0, never a division by zero.
        bak.sharp[s] = StepBack(sharp, c.sharpness.min, c.sharpness.max, 100);
        bak.contrast[s] = StepBack(contrast, c.contrast.min, c.contrast.max, 200);
        bak.gamma[s] = StepBack(gamma, c.gamma.min, c.gamma.max, 250);
        CameraStart();
        // Replaces the frame speed 0 set above with the configured one. It covers every slot, so
        // the other cameras are stopped and started as well.
        CameraSetSpeed();
        break;
    }
    case CameraFamily::kHik: {
        if (!IsOpen())
            return;
        const HikSdk* hik = Hik();
        CameraStop();
        // Selects the set that the following command loads, so the order of the two lines matters.
        hik->MV_CC_SetEnumValue(hik_handle, "UserSetSelector", 0);
        hik->MV_CC_SetCommandValue(hik_handle, "UserSetLoad");
        // Written after the load, which can change the format, and before the stream starts again.
        hik->MV_CC_SetEnumValue(hik_handle, "PixelFormat", gSensorColor && gisColor ? HikConst::kBayerRG8 : HikConst::kMono8);
        CameraStart();
        HikFloatValue time{}, gain{}, gamma{};
        HikIntValue sharp{};
        hik->MV_CC_GetExposureTime(hik_handle, &time);
        hik->MV_CC_GetGain(hik_handle, &gain);
        hik->MV_CC_GetSharpness(hik_handle, &sharp);
        hik->MV_CC_GetGamma(hik_handle, &gamma);
        bak.expose_time[s] = static_cast<int>(time.current / 1000);
        bak.adjust_plus[s] = ScaleBack(gain.current, gain.min, gain.max, 64);
        // The contrast entry is left as it was, since SetContrast has no branch for this family.
        bak.sharp[s] = ScaleBack(static_cast<double>(sharp.current), static_cast<double>(sharp.min),
                                 static_cast<double>(sharp.max), 100);
        bak.gamma[s] = ScaleBack(gamma.current, gamma.min, gamma.max, 250);
        break;
    }
    case CameraFamily::kImv: {
        if (!IsOpen() || !imv_handle)
            return;
        const ImvSdk* imv = Imv();
        CameraStop();
        imv->IMV_ExecuteCommandFeature(imv_handle, "UserSetLoad");
        // Size, frame rate and the other features follow the load because it may have replaced
        // them.
        imv->IMV_SetIntFeatureValue(imv_handle, "Width", W);
        imv->IMV_SetIntFeatureValue(imv_handle, "Height", H);
        imv->IMV_SetBoolFeatureValue(imv_handle, "AcquisitionFrameRateEnable", true);
        imv->IMV_SetDoubleFeatureValue(imv_handle, "AcquisitionFrameRate", 20.0);
        imv->IMV_SetEnumFeatureValue(imv_handle, "SharpnessEnabled", 1);
        // A GigE camera releases its controlling host when no heartbeat arrives within this time,
        // here 1000 ms, so a camera left by a crashed program can be opened again soon.
        imv->IMV_SetIntFeatureValue(imv_handle, "GevHeartbeatTimeout", 1000);
        imv->IMV_SetEnumFeatureSymbol(imv_handle, "PixelFormat", "Mono8");
        double time = 0, gain = 0, gmin = 0, gmax = 0, gamma = 0, gamin = 0, gamax = 0;
        int64_t sharp = 0, smin = 0, smax = 0;
        imv->IMV_GetDoubleFeatureValue(imv_handle, "ExposureTime", &time);
        imv->IMV_GetDoubleFeatureValue(imv_handle, "GainRaw", &gain);
        imv->IMV_GetDoubleFeatureMin(imv_handle, "GainRaw", &gmin);
        imv->IMV_GetDoubleFeatureMax(imv_handle, "GainRaw", &gmax);
        imv->IMV_GetIntFeatureValue(imv_handle, "Sharpness", &sharp);
        imv->IMV_GetIntFeatureMin(imv_handle, "Sharpness", &smin);
        imv->IMV_GetIntFeatureMax(imv_handle, "Sharpness", &smax);
        imv->IMV_GetDoubleFeatureValue(imv_handle, "Gamma", &gamma);
        imv->IMV_GetDoubleFeatureMin(imv_handle, "Gamma", &gamin);
        imv->IMV_GetDoubleFeatureMax(imv_handle, "Gamma", &gamax);
        bak.expose_time[s] = static_cast<int>(time / 1000);
        // Read back from the range minimum, as the setters map onto the range from it.
        bak.adjust_plus[s] = ScaleBack(gain, gmin, gmax, 64);
        bak.sharp[s] = ScaleBack(static_cast<double>(sharp), static_cast<double>(smin), static_cast<double>(smax), 100);
        bak.gamma[s] = ScaleBack(gamma, gamin, gamax, 250);
        // The load can reset the mirroring as well, so both directions are sent again from the
        // settings before the stream starts.
        SetHMirror();
        SetVMirror();
        CameraStart();
        break;
    }
    case CameraFamily::kV4l2:
        // These settings and the terms below describe the same picture: 140 * 0.02 - 2 = 0.8 and
        // 40 * 0.0396 + 0.1 = 1.684. Changing a default means changing both. No open camera is
        // needed on this path.
        bak.contrast[s] = 140;
        bak.gamma[s] = 40;
        bak.sharp[s] = 0;
        {
            QMutexLocker lock(&v4l2_lock);
            filter_terms[0] = FilterTerm("eq=contrast=%f:", 0.8);
            filter_terms[1] = FilterTerm("gamma=%f,", 1.684);
            filter_terms[2] = FilterTerm("unsharp=5:5:%f", 0.0);
            filter_terms[3].clear();
        }
        break;
    case CameraFamily::kDvp: {
        if (!IsOpen())
            return;
        const DvpSdk* dvp = Dvp();
        CameraStop();
        dvp->dvpLoadDefault(dvp_handle);
        dvp->dvpSetAeOperation(dvp_handle, 0);
        dvp->dvpSetTargetFormat(dvp_handle, gisColor && gSensorColor ? DvpConst::kRgb24 : DvpConst::kMono8);
        // The three adjustments are switched on after the load, so that the values SetGamma,
        // SetContrast and SetSharp send later take effect.
        dvp->dvpSetGammaState(dvp_handle, true);
        dvp->dvpSetContrastState(dvp_handle, true);
        dvp->dvpSetSharpnessState(dvp_handle, true);
        // The region starts at the sensor's corner and is not centred as it is for MindVision.
        dvp->dvpSetRoi(dvp_handle, DvpRegion{0, 0, W, H});
        dvp->dvpSetConfigString(dvp_handle, "HdrEnable", bak.enable_auto_wdr ? "true" : "false");
        double us = 0;
        float gain = 0;
        int32_t sharp = 0, gamma = 0, contrast = 0;
        DvpFloatDescr gd{};
        DvpIntDescr sd{}, gmd{}, cd{};
        dvp->dvpGetExposure(dvp_handle, &us);
        dvp->dvpGetAnalogGain(dvp_handle, &gain);
        // The descriptions supply the ranges for the conversions below, the same ones the setters
        // ask for when they map a setting onto the camera.
        dvp->dvpGetAnalogGainDescr(dvp_handle, &gd);
        dvp->dvpGetSharpness(dvp_handle, &sharp);
        dvp->dvpGetSharpnessDescr(dvp_handle, &sd);
        dvp->dvpGetGamma(dvp_handle, &gamma);
        dvp->dvpGetGammaDescr(dvp_handle, &gmd);
        dvp->dvpGetContrast(dvp_handle, &contrast);
        dvp->dvpGetContrastDescr(dvp_handle, &cd);
        // The camera's values go back into the setting scales the setters map from.
        bak.expose_time[s] = static_cast<int>(us / 1000);
        bak.adjust_plus[s] = ScaleBack(gain, gd.min, gd.max, 64);
        bak.sharp[s] = ScaleBack(sharp, sd.min, sd.max, 100);
        bak.gamma[s] = ScaleBack(gamma, gmd.min, gmd.max, 250);
        bak.contrast[s] = ScaleBack(contrast, cd.min, cd.max, 200);
        CameraStart();
        break;
    }
    default:
        break;
    }
}

// One step of a slow software regulation: each call moves the exposure setting by at most 1, so
// reaching the target brightness takes repeated calls with a fresh mean_gray.
void CammerWidget::AutoChangeExposeTime()
{
    if (!gpWPara)
        return;
    // A reference, so the step changes the live settings themselves and the next call continues
    // from there.
    int& e = gpWPara->expose_time[camera_slot];
    if (mean_gray > 130)
        e -= 1;
    else if (mean_gray <= 125)
        e += 1;
    // Called even when mean_gray lies in the dead band above 125 and up to 130, where the setting
    // stays put; the band keeps the exposure from swinging back and forth around the target.
    SetExposeTime();
}
