// The result images of a judged stage and the retraining image: what the shift leader
// sees of an NG the next morning, and the frame that replaces template 0.
#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "camera/bitmapannounce.h"
#include "camera/cammerwidget.h"
#include "camera/failimages.h"
#include "camera/liveview.h"
#include "camera/viewtexts.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/shapegeometry.h"

// Draws a judged stage onto a copy of detect_frame and stores the picture under camera slot, stage
// and kind. Kind 1 is written as a green OK and kind 0 as a red NG; the outlines below take their
// colour from each region's own result, not from kind.
void CammerWidget::SaveFailImage(int stage, int kind)
{
    if (!IsFull() || stage < 0 || stage >= 8 || (kind != 0 && kind != 1))
        return;
    // The guard above comes first because slot_data and active_roi are dereferenced from here on
    // without another check.
    const CameraSlotData& d = *slot_data;
    const ViewGeometry& g = ViewGeometryFor(gShowW);
    const WizardPara& para = ParaInForce();
    FillShowBuffer(d.detect_frame);
    // QImage wraps the pixels of show_buffer without copying them, so the buffer must be filled
    // first and stay in place while image is used. The painter's output lands in that same buffer.
    QImage image(show_buffer.data(), gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
    const QString title = CurrentViewState().door_trigger ? LanStr(265) : QString();
    {
        QPainter p(&image);
        p.setFont(PanelFont(26));
        p.setPen(kind == 1 ? Qt::green : Qt::red);
        p.drawText(g.resultVerdictAt, kind == 1 ? QStringLiteral("OK") : QStringLiteral("NG"));
        p.drawText(g.resultTitleAt, title);

        p.setFont(PanelFont(16));
        p.setBrush(Qt::NoBrush);
        const CammerSingleton& R = *active_roi;
        // The stored count is clamped because it bounds the indexes into the per-region arrays.
        const int count = std::clamp(R.roi_count[stage], 0, CammerSingleton::kMaxRoi);
        // The anchor lives outside the loop, so a region that sets no corner, such as a polygon
        // without points, puts its label at the last one used.
        QPoint anchor = g.resultVerdictAt;
        for (int i = 1; i <= count; ++i) {
            const bool ok = d.roi_ok[stage][i - 1];
            const CameraSlotData::RoiDetail& detail = d.roi_detail[stage][i - 1];
            if (ok) {
                p.setPen(Qt::green);
            } else {
                // Runs for failed regions in ascending order and passes the number counted from 1,
                // while the arrays use i - 1.
                NoteFirstFailRegion(camera_slot, stage, i);
                p.setPen(Qt::red);
                // Entry 0 holds the number of marks and the entries after it hold left, top, right
                // and bottom, hence the limit of kDetailEntries - 1. A mark of 10, 20, 50, 40
                // becomes a 40 by 20 rectangle at (10, 20).
                const int marks = std::clamp(detail[0][0], 0, CameraSlotData::kDetailEntries - 1);
                for (int k = 1; k <= marks; ++k)
                    p.drawRect(QRect(detail[k][0], detail[k][1], detail[k][2] - detail[k][0],
                                     detail[k][3] - detail[k][1]));
            }
            switch (R.roi_type[stage][i - 1]) {
            case CammerSingleton::kPolygon: {
                const RePolygon& poly = R.polygon_shape[stage][i - 1];
                QPolygonF vertices;
                for (const QPoint& v : poly.points)
                    vertices << QPointF(ShapeGeometry::ImageX(v.x()), ShapeGeometry::ImageY(v.y()));
                p.drawPolygon(vertices, Qt::OddEvenFill);
                if (!vertices.isEmpty())
                    anchor = vertices.first().toPoint();
                break;
            }
            case CammerSingleton::kCircle: {
                const Circle& c = R.circle_shape[stage][i - 1];
                // The scale applies to this one Draw call. With gShowAW at 0.5 a drawn x of 100
                // lands at 200; without the restore, later outlines and labels would be scaled
                // too.
                p.save();
                p.scale(1.0 / gShowAW, 1.0 / gShowAH);
                c.Draw(p);
                p.restore();
                anchor = QPoint(c.left, c.top);
                break;
            }
            case CammerSingleton::kRect: {
                const ClustomRect& r = R.rect_shape[stage][i - 1];
                p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
                anchor = QPoint(r.left, r.top);
                break;
            }
            default:
                break;
            }
            const QString label = RegionLabel(i - 1, RegionLimitText(R, stage, i - 1, para),
                                              QString::number(d.roi_value[stage][i - 1]), count);
            // The text box sits just above the anchor: for y = 100 it covers rows 74 to 98.
            p.drawText(QRect(anchor.x(), anchor.y() - 26, 400, 25), Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }
    // The painter's block has closed by now, so drawing on the image has ended before it is handed
    // over.
    StoreFailImage(camera_slot, stage, kind, image);
}

// Stamps the current fail caption onto an already stored picture and stores it back under the same
// key. When no picture can be loaded, nothing is drawn or stored.
void CammerWidget::UpdateFailImage(int stage, int kind)
{
    if (stage < 0 || stage >= 8 || (kind != 0 && kind != 1))
        return;
    QImage image;
    if (!LoadFailImage(camera_slot, stage, kind, &image))
        return;
    const QString caption = FailCaptionStep(CurrentFailState(camera_slot, stage));
    {
        QPainter p(&image);
        p.setFont(PanelFont(26));
        p.setPen(Qt::red);
        p.drawText(ViewGeometryFor(gShowW).resultCaptionAt, caption);
    }
    StoreFailImage(camera_slot, stage, kind, image);
}

// Makes new_frame the detected frame, the shown frame and template 0 of the stage, then writes
// that template to disk.
void CammerWidget::SaveReTrainImage(int stage)
{
    if (!IsFull() || !slot_data->HasStage(stage))
        return;
    CameraSlotData& d = *slot_data;
    // A negative gColorLen becomes 0 here; cast directly, -1 would turn into the largest size_t.
    const size_t bytes = static_cast<size_t>(std::max(gColorLen, 0));
    std::vector<unsigned char>* kept = d.TemplateBuffer(stage, 0);
    // All four buffers are measured before the first copy, so a short one leaves every buffer
    // unchanged.
    if (!kept || d.new_frame.size() < bytes || d.detect_frame.size() < bytes || show_frame.size() < bytes ||
        kept->size() < bytes)
        return;
    std::vector<unsigned char>& templ = *kept;
    std::copy_n(d.new_frame.begin(), bytes, d.detect_frame.begin());
    std::copy_n(d.detect_frame.begin(), bytes, show_frame.begin());
    std::copy_n(d.detect_frame.begin(), bytes, templ.begin());
    WriteTemplate(stage, 0);
}

// Returns true only once the bitmap is on disk and announced; a missing or too short template
// gives false before the disk is touched.
bool CammerWidget::WriteTemplate(int stage, int slot)
{
    const std::vector<unsigned char>* kept = IsFull() ? slot_data->Template(stage, slot) : nullptr;
    if (!kept)
        return false;
    const std::vector<unsigned char>& templ = *kept;
    if (templ.size() < static_cast<size_t>(std::max(gColorLen, 0)))
        return false;
    // A file that cannot be written leaves the template in memory only.
    const QString path = CameraSlotData::TemplatePath(camera_slot, stage, slot);
    QDir().mkpath(QFileInfo(path).path());
    if (!WriteBmp(path, templ.data(), gImageW, gImageH, gisColor ? 32 : 8))
        return false;
    // Announced after the write succeeded, so a failed write is not reported as a new file.
    AnnounceBitmapFile(path);
    return true;
}
