// The ignore masks of a slot: one byte per image pixel and stage, kept in
// "./cammer%1%2/ignorepoint.bmp" beside the templates.
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "camera/bitmapannounce.h"
#include "camera/cammerwidget.h"
#include "core/wizardpara.h"
#include "netlink/network.h"
#include "core/globals.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

void CammerWidget::LoadIgnorePoint()
{
    if (slot_data)
        slot_data->LoadIgnorePoint();
}

// Writes the stage's mask as an 8-bit bitmap, creating the slot's folder first if needed. False
// when the stage or its mask is absent or the write fails.
bool CammerWidget::SaveIgnorePoint(int stage)
{
    if (!slot_data || !slot_data->HasStage(stage))
        return false;
    const QString path = CameraSlotData::IgnoreMaskPath(camera_slot, stage);
    QDir().mkpath(QFileInfo(path).path());
    std::vector<unsigned char>* mask = slot_data->IgnoreMask(stage);
    if (!mask)
        return false;
    const bool written = WriteBmp(path, mask->data(), gImageW, gImageH, 8);
    // Announced only after a successful write, so no announcement goes out for a file that was not
    // written.
    if (written)
        AnnounceBitmapFile(path);
    return written;
}

void CammerWidget::ClearIgnorePoint(int stage)
{
    if (!slot_data || !slot_data->HasStage(stage))
        return;
    // Zeroing keeps the mask's size, which MarkBox checks against the image size before it paints.
    std::fill(slot_data->ignore_mask[stage].begin(), slot_data->ignore_mask[stage].end(), 0);
    SaveIgnorePoint(stage);
}
