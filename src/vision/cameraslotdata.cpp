/*
 * Keeps one camera slot's buffers and fills its templates and ignore masks from files. The
 * constructor sizes the frame buffers and the list of template slots; the template and mask bytes
 * come later through MakeBuffer, which treats a lack of memory as a result and not as an
 * exception. A missing template 0 is only noted as due by LoadTemplates and drawn at the first
 * request through Template or TemplateBuffer. Failures collect in stage_short, which LoadTemplates
 * clears, so LoadIgnorePoint has to run after it or its own failure marks would be lost.
 */
#include "vision/cameraslotdata.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <QFile>

#include <glog/logging.h>

#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/bmpfile.h"
#include "vision/imageglobals.h"

namespace {

CameraSlotData::AllocationHook& allocationHook()
{
    static CameraSlotData::AllocationHook hook;
    return hook;
}

}  // namespace

bool CameraSlotData::MakeBuffer(std::vector<unsigned char>& buffer, size_t bytes)
{
    // A buffer of the right size keeps its contents, so asking again for a loaded template does
    // not zero it.
    if (buffer.size() == bytes)
        return true;
    try {
        // A refusal by the hook throws what a real shortage throws, so both take the same way out
        // below.
        if (allocationHook() && !allocationHook()(bytes))
            throw std::bad_alloc();
        buffer.assign(bytes, 0);
        return true;
    } catch (const std::bad_alloc&) {
        // Swapping with a temporary gives the memory back; clear() would keep the capacity.
        std::vector<unsigned char>().swap(buffer);
        return false;
    }
}

CameraSlotData::AllocationHook CameraSlotData::SetAllocationHook(AllocationHook hook)
{
    return std::exchange(allocationHook(), std::move(hook));
}

CameraSlotData::CameraSlotData(int slot)
    : camera_slot(slot)
{
    // A negative length cast straight to size_t would become a huge size, so it is cut to 0 first.
    const size_t frameBytes = static_cast<size_t>(std::max(gColorLen, 0));
    const size_t greyBytes = static_cast<size_t>(std::max(gImageLen, 0));
    new_frame.assign(frameBytes, 0);
    detect_frame.assign(frameBytes, 0);
    if (gisColor)
        gray_buffer.assign(greyBytes, 0);
    defect_mask.assign(greyBytes, 0);
    roi_detail.resize(kStages);
    for (auto& stage : roi_detail) {
        for (auto& detail : stage)
            detail = RoiDetail{};
    }

    // The stage arrays have kStages entries, so a gDNum of 12 builds 8 stages and a negative one
    // builds none.
    stages_built = std::clamp(gDNum, 0, kStages);
    const int templates = std::max(gTempNum, 0);
    for (int s = 0; s < stages_built; ++s) {
        // The slots get their final number here and the buffers inside start empty. Later code
        // replaces only their contents, so a pointer to a slot stays valid.
        temp_image[s].resize(templates);
        temp_valid[s].assign(templates, 0);
    }
}

QString CameraSlotData::TemplatePath(int slot, int stage, int index)
{
    // Slot and stage count from 1 in the folder name but the template from 0: slot 0, stage 1,
    // index 0 gives ./cammer12/template0.bmp.
    return QStringLiteral("./cammer%1%2/template%3.bmp").arg(slot + 1).arg(stage + 1).arg(index);
}

QString CameraSlotData::IgnoreMaskPath(int slot, int stage)
{
    return QStringLiteral("./cammer%1%2/ignorepoint.bmp").arg(slot + 1).arg(stage + 1);
}

bool CameraSlotData::HasStage(int stage) const
{
    return stage >= 0 && stage < stages_built;
}

std::vector<unsigned char>* CameraSlotData::TemplateBuffer(int stage, int t)
{
    if (!HasStage(stage) || t < 0 || t >= static_cast<int>(temp_image[stage].size()))
        return nullptr;
    std::vector<unsigned char>& buffer = temp_image[stage][t];
    if (MakeBuffer(buffer, static_cast<size_t>(std::max(gColorLen, 0)))) {
        // The due mark is cleared only once the buffer exists, so after a failed allocation the
        // next request tries to draw the mask again.
        if (t == 0 && centre_due[stage]) {
            FillCentreMask(buffer);
            centre_due[stage] = false;
        }
        return &buffer;
    }
    LOG(ERROR) << "camera " << camera_slot + 1 << ", stage " << stage + 1 << ": no memory for template " << t
               << "; the stage is judged NG";
    // A later request that succeeds does not take this mark back; it stays until the next
    // LoadTemplates.
    stage_short[stage] = true;
    return nullptr;
}

std::vector<unsigned char>* CameraSlotData::Template(int stage, int t)
{
    if (!HasStage(stage) || t < 0 || t >= static_cast<int>(temp_image[stage].size()))
        return nullptr;
    if (t == 0 && centre_due[stage])
        return TemplateBuffer(stage, 0);
    return &temp_image[stage][t];
}

void CameraSlotData::FillCentreMask(std::vector<unsigned char>& buffer) const
{
    // White from W/4 to 3 (W/4) and H/4 to 3 (H/4), bounds included. A colour buffer gets
    // whole white pixels, so its grey reduction shows the same rectangle.
    std::fill(buffer.begin(), buffer.end(), 0);
    const int w = gImageW;
    const int h = gImageH;
    const int bytesPerPixel = gisColor ? 4 : 1;
    if (buffer.size() < static_cast<size_t>(w) * h * bytesPerPixel)
        return;
    // The division comes first: a width of 10 gives 2 to 6, and 640 gives 160 to 480, which is 321
    // pixels because both bounds are white.
    const int x0 = w / 4, x1 = 3 * (w / 4);
    const int y0 = h / 4, y1 = 3 * (h / 4);
    for (int y = y0; y <= y1 && y < h; ++y) {
        unsigned char* row = buffer.data() + static_cast<size_t>(y) * w * bytesPerPixel;
        const int last = std::min(x1, w - 1);
        std::memset(row + static_cast<size_t>(x0) * bytesPerPixel, 255,
                    static_cast<size_t>(last - x0 + 1) * bytesPerPixel);
    }
}

std::vector<CameraSlotData::TemplateProblem> CameraSlotData::LoadTemplates()
{
    std::vector<TemplateProblem> problems;
    const int wantDepth = gisColor ? 32 : 8;
    const size_t frameBytes = static_cast<size_t>(std::max(gColorLen, 0));
    for (int s = 0; s < kStages; ++s) {
        if (!HasStage(s))
            continue;
        temp_count[s] = 0;
        stage_short[s] = false;
        // Cleared before the files are read, so that TemplateBuffer does not draw a centre mask
        // just before a file's pixels overwrite it.
        centre_due[s] = false;
        for (size_t t = 0; t < temp_image[s].size(); ++t) {
            const QString path = TemplatePath(camera_slot, s, static_cast<int>(t));
            const bool present = QFile::exists(path);
            BmpPixels file;
            const bool read = present && ReadBmp(path, &file);
            // The byte count is compared as well because the copy below writes all of the file's
            // bytes into a buffer of frameBytes.
            const bool fits = read && file.width == gImageW && file.height == gImageH && file.depth == wantDepth &&
                              file.bytes.size() == frameBytes;
            // Memory is asked for only once the file is known to fit, so an unsuitable file costs
            // none.
            std::vector<unsigned char>* buffer = fits ? TemplateBuffer(s, static_cast<int>(t)) : nullptr;
            if (buffer) {
                std::copy(file.bytes.begin(), file.bytes.end(), buffer->begin());
                temp_valid[s][t] = 1;
                ++temp_count[s];
                continue;
            }
            // A template that is not there takes no memory.
            std::vector<unsigned char>().swap(temp_image[s][t]);
            temp_valid[s][t] = 0;
            // The order of the tests matters: a file that fits gets this far only when its buffer
            // could not be made.
            QString reason;
            if (!present)
                reason = QStringLiteral("missing");
            else if (!read)
                reason = QStringLiteral("not a BMP of 8-bit grey or 24/32-bit colour");
            else if (fits)
                reason = QStringLiteral("no memory for it");
            else
                reason = QStringLiteral("%1 x %2, %3-bit; this camera's templates are %4 x %5, %6-bit")
                             .arg(file.width).arg(file.height).arg(file.depth)
                             .arg(gImageW).arg(gImageH).arg(wantDepth);
            // An absent template other than 0 is normal and is not reported.
            if (t == 0)
                problems.push_back({s, 0, path, reason + QStringLiteral(": the centre mask stands in for it")});
            else if (present)
                problems.push_back({s, static_cast<int>(t), path, reason + QStringLiteral(": left out")});
        }
        // The flags are empty when the slot keeps no templates at all, and then there is nothing
        // to stand in for.
        if (!temp_valid[s].empty() && temp_valid[s][0] == 0) {
            // Drawn when the stage is trained or shown: a stage not in use keeps none.
            centre_due[s] = true;
            temp_valid[s][0] = 1;
            ++temp_count[s];
        }
    }
    temp_index = 0;
    return problems;
}

void CameraSlotData::LoadIgnorePoint()
{
    const size_t greyBytes = static_cast<size_t>(std::max(gImageLen, 0));
    for (int s = 0; s < kStages; ++s) {
        if (!HasStage(s))
            continue;
        BmpPixels file;
        const bool fits = ReadBmp(IgnoreMaskPath(camera_slot, s), &file) && file.width == gImageW &&
                          file.height == gImageH && file.depth == 8 && file.bytes.size() == greyBytes;
        if (!fits) {
            // This also drops a mask kept from an earlier load, so a deleted file stops ignoring
            // pixels.
            std::vector<unsigned char>().swap(ignore_mask[s]);
            continue;
        }
        // Without memory the mask stays empty and IgnoreMask has marked the stage short.
        if (std::vector<unsigned char>* mask = IgnoreMask(s))
            std::copy(file.bytes.begin(), file.bytes.end(), mask->begin());
    }
}

std::vector<unsigned char>* CameraSlotData::IgnoreMask(int stage)
{
    if (!HasStage(stage))
        return nullptr;
    std::vector<unsigned char>& mask = ignore_mask[stage];
    // An existing mask comes back with its contents; a new one is all zero.
    if (MakeBuffer(mask, static_cast<size_t>(std::max(gImageLen, 0))))
        return &mask;
    LOG(ERROR) << "camera " << camera_slot + 1 << ", stage " << stage + 1
               << ": no memory for the ignore mask; the stage is judged NG";
    stage_short[stage] = true;
    return nullptr;
}
