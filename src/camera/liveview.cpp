// The camera view: the frame of a slot with its regions, verdict, pixel marks and
// captions, painted in one routine for the main screen and the region screen.
#include "camera/liveview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QWidget>
#include <opencv2/core.hpp>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/cavitynames.h"
#include "camera/viewtexts.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "core/globals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/imaging/conversions.h"
#include "vision/regionfunctions.h"

QString gTempTime;

namespace LiveViewSeams {
std::function<LiveViewState()> state;
std::function<int*(int camera, int stage)> failState;
std::function<CavityNames*()> cavityNames;
}  // namespace LiveViewSeams

namespace {

constexpr uint32_t kMarkRed = 0x00FF0000;
constexpr uint32_t kMarkCyan = 0x0000FFFF;

const ViewGeometry kLargeScreen{45, 45, {5, 85}, {1450, 40}, 30, 80, 40, 159, 25, 160, 184, {5, 40}, 45, {525, 40},
                                40, {750, 40}, {850, 40}, {5, 85}, 16, {600, 40}, {5, 80}, {5, 110}, {55, 80}};
const ViewGeometry kSmallScreen{20, 22, {15, 70}, {620, 22}, 14, 50, 30, 109, 20, 110, 129, {5, 20}, 14, {270, 20},
                                16, {320, 22}, {320, 22}, {5, 43}, 16, {320, 22}, {5, 70}, {5, 100}, {55, 70}};

// CurrentFailState hands out pointers into this table, so it must outlive every caller; hence
// static storage.
int fallbackFailState[8][8] = {};  // a view without a main window

// Inclusive image box of a region's shape; false for a shape kind without one or an
// empty box.
bool RegionBox(const CammerSingleton& r, int s, int i, int* left, int* top, int* right, int* bottom)
{
    switch (r.roi_type[s][i]) {
    case CammerSingleton::kRect:
        *left = r.rect_shape[s][i].left, *top = r.rect_shape[s][i].top;
        *right = r.rect_shape[s][i].right, *bottom = r.rect_shape[s][i].bottom;
        break;
    case CammerSingleton::kCircle:
        *left = r.circle_shape[s][i].left, *top = r.circle_shape[s][i].top;
        *right = r.circle_shape[s][i].right, *bottom = r.circle_shape[s][i].bottom;
        break;
    case CammerSingleton::kPolygon:
        *left = r.polygon_shape[s][i].left, *top = r.polygon_shape[s][i].top;
        *right = r.polygon_shape[s][i].right, *bottom = r.polygon_shape[s][i].bottom;
        break;
    default:
        return false;
    }
    *left = std::max(*left, 0);
    *top = std::max(*top, 0);
    *right = std::min(*right, gImageW - 1);
    *bottom = std::min(*bottom, gImageH - 1);
    // Clamping turns a box wholly outside the image inside out: with a width of 640, columns 700
    // to 750 become 700 to 639, and the region is rejected here.
    return *left <= *right && *top <= *bottom;
}

// Sets every pixel of the box whose mask byte is non-zero to the mark colour.
void MarkBox(std::vector<unsigned char>& buffer, const std::vector<unsigned char>& mask, int left, int top, int right,
             int bottom, uint32_t colour)
{
    // Only the buffer sizes are checked, one mask byte and four colour bytes per pixel. The box
    // itself is not, so callers pass one that RegionBox has clamped to the image.
    if (mask.size() < static_cast<size_t>(gImageW) * gImageH || buffer.size() < mask.size() * 4)
        return;
    for (int y = top; y <= bottom; ++y) {
        const unsigned char* m = mask.data() + static_cast<size_t>(y) * gImageW;
        unsigned char* row = buffer.data() + static_cast<size_t>(y) * gImageW * 4;
        for (int x = left; x <= right; ++x)
            if (m[x])
                std::memcpy(row + x * 4, &colour, 4);
    }
}

// Whole-number square root, rounded down: 24 gives 4, 25 gives 5, and zero or a negative value
// gives 0. The two loops correct a floating-point root that landed one off.
int IntSqrt(int v)
{
    if (v <= 0)
        return 0;
    int r = static_cast<int>(std::sqrt(static_cast<double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

void DrawMarkerSquare(QPainter& p, int cx, int cy, int side, const QColor& colour)
{
    if (side <= 0)
        return;
    p.setPen(colour);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen outlines one pixel more than the rectangle's width, hence side - 1: side 10
    // around x 100 starts at 95 and its outline covers 95 to 104.
    p.drawRect(QRect(cx - side / 2, cy - side / 2, side - 1, side - 1));
}

// The blob boxes of one region's detail record (entries 1..count), in image pixels.
void DrawBlobBoxes(QPainter& p, const CameraSlotData::RoiDetail& detail)
{
    // Entry 0 holds the count, so the last usable index is kDetailEntries - 1; the clamp keeps a
    // bad count from reading past the record.
    const int count = std::clamp(detail[0][0], 0, CameraSlotData::kDetailEntries - 1);
    for (int k = 1; k <= count; ++k)
        p.drawRect(QRect(detail[k][0], detail[k][1], detail[k][2] - detail[k][0], detail[k][3] - detail[k][1]));
}

// Returns the state caption and sets the pen that goes with it. Run states 2 and 3 win over a
// re-check in progress, which wins over the cycle phase; an unknown phase gives an empty word but
// still a green pen.
QString StateWord(const LiveViewState& st, const WizardPara& para, int stage, QPen* pen)
{
    if (st.run_state == 2) {
        *pen = QPen(Qt::cyan);
        return LanStr(310);
    }
    if (st.run_state == 3) {
        *pen = QPen(Qt::red);
        QString word = LanStr(311);
        if (gisTempAlarm)
            word += QStringLiteral("   ") + QStringLiteral("温度报警");
        return word;
    }
    *pen = QPen(Qt::green);
    if (st.recheck_on && stage >= 0 && stage < 8) {
        // Only the product and the mould stage have a re-check count of their own.
        const int setting = stage == 0 ? para.front_mold_timelen : stage == 1 ? para.front_auto_check_time : 0;
        // The number shown is the setting less the stage's current count: setting 3 and count 1
        // read as 2. When both are equal there is nothing to report and the cycle phase is shown
        // instead.
        if ((stage == 0 || stage == 1) && setting != st.recheck_count[stage])
            return QStringLiteral("%1次重检中").arg(setting - st.recheck_count[stage]);
    }
    switch (st.cycle_phase) {
    case 1:
        return LanStr(312);
    case 2:
        return LanStr(528);
    case 3:
        return LanStr(529);
    default:
        return {};
    }
}

}  // namespace

// Falls back to a default-constructed set while gpWPara is null, so painting code can read
// settings without a null check.
const WizardPara& ParaInForce()
{
    static const WizardPara defaults;
    return gpWPara ? *gpWPara : defaults;
}

QFont PanelFont(int pixels)
{
    // The size is set in pixels, not points, so that text keeps its proportion to the fixed pixel
    // positions of ViewGeometry whatever the screen's resolution setting.
    QFont font(QString::fromLatin1(kPanelFontFamily));
    font.setWeight(QFont::Normal);
    font.setPixelSize(pixels);
    return font;
}

const ViewGeometry& ViewGeometryFor(int showW)
{
    // A width of exactly 1024 still gets the small layout.
    return showW <= 1024 ? kSmallScreen : kLargeScreen;
}

QRect LegendArea(int showW, QSize view)
{
    const ViewGeometry& g = ViewGeometryFor(showW);
    const int top = view.height() - g.legendUp;
    // Spans both legend rows. The corner points are inclusive, hence the - 1 on the last line of
    // the second row. PaintView takes its first row from this rectangle's top, so the two must
    // stay in step.
    return QRect(QPoint(10, top), QPoint(g.legendSquareRight, top + g.legendRowStep + g.legendTextHeight - 1));
}

// The view's size without the part that hangs below its window. For a window 1080 high and a view
// 1000 high starting at y 100, the height is 980; a view starting below the window gives 0. The
// width is not cut.
QSize OnScreenSize(const QWidget* view)
{
    const QWidget* window = view->window();
    const int below = window->height() - view->mapTo(window, QPoint(0, 0)).y();
    return QSize(view->width(), std::clamp(below, 0, view->height()));
}

LiveViewState CurrentViewState()
{
    // The main window installs the function that reads its cycle state; a view without
    // one shows the state of a fresh start with the region editor's choices.
    if (LiveViewSeams::state)
        return LiveViewSeams::state();
    LiveViewState st;
    st.edit_stage = RegionEdit().edit_stage;
    st.draw_tool = RegionEdit().draw_tool;
    return st;
}

// The writable fail state of a camera and stage, never null: when the installed function is absent
// or returns null, the fallback table answers. Indices are clamped rather than refused, so camera
// 9 shares the entry of camera 7.
int* CurrentFailState(int camera, int stage)
{
    camera = std::clamp(camera, 0, 7);
    stage = std::clamp(stage, 0, 7);
    if (LiveViewSeams::failState)
        if (int* state = LiveViewSeams::failState(camera, stage))
            return state;
    return &fallbackFailState[camera][stage];
}

// May be null; PaintCavityLine then draws its entries with empty names.
CavityNames* CurrentCavityNames()
{
    if (LiveViewSeams::cavityNames)
        return LiveViewSeams::cavityNames();
    return nullptr;
}

// Renews the show buffer from a frame, which also wipes the pixel marks of the previous paint. It
// must therefore run before any MarkBox call. A frame or buffer that is too small leaves the old
// content in place.
void CammerWidget::FillShowBuffer(const std::vector<unsigned char>& frame)
{
    const size_t bytes = static_cast<size_t>(std::max(gColorLen, 0));
    if (frame.size() < bytes || show_buffer.size() < static_cast<size_t>(std::max(gImageLen, 0)) * 4)
        return;
    if (gisColor) {
        std::memcpy(show_buffer.data(), frame.data(), bytes);
        return;
    }
    // Both matrices are headers over existing memory and own nothing, so the vectors must stay
    // alive and unresized during the conversion. The const_cast is needed because cv::Mat takes a
    // plain pointer; grey serves as the source.
    const cv::Mat grey(gImageH, gImageW, CV_8UC1, const_cast<unsigned char*>(frame.data()));
    cv::Mat wide(gImageH, gImageW, CV_8UC4, show_buffer.data());
    Gray2RGBA(grey, wide, gImageW, gImageH);
}

void CammerWidget::paintEvent(QPaintEvent*)
{
    // The layout scales are this view's size over the image and the screen; every view of
    // a layout has the same size, so they are taken from the view itself and cannot lag
    // behind a change of layout.
    const LiveViewState st = ViewState();
    FollowZoom(st);
    QPainter painter(this);
    PaintView(painter, st);
}

// Paints one view in layers. Stored records (sources 3 and 4) and recent NG frames (source 2) show
// a picture with captions and return early. Otherwise pixel marks go into the show buffer first,
// then the image and its regions are painted under the zoom, then the captions outside it, and
// last the shape being drawn and the hint. Each transform change sits between save and restore, so
// a missing restore would shift all later layers.
void CammerWidget::PaintView(QPainter& p, const LiveViewState& st)
{
    const ViewGeometry& g = ViewGeometryFor(gShowW);
    const WizardPara& para = ParaInForce();
    p.setFont(PanelFont(g.bigFont));
    QString selectionCaption;

    if (gSource == 3 || gSource == 4) {
        p.setPen(Qt::green);
        if (st.browser.count >= 1) {
            p.save();
            // The pan comes before the scale, so it counts in view pixels and is not multiplied by
            // the zoom: with zoom 2 and pan 30, x 100 lands at 230.
            p.translate(st.pan_x, st.pan_y);
            p.scale(st.zoom, st.zoom);
            p.drawImage(rect(), st.browser.image);
            p.restore();
        }
        p.drawText(g.captionAt, RecordCaption(gSource, st.browser.camera, StageName(para.system_function, st.edit_stage),
                                              st.browser.count, st.browser.index, st.browser.file));
        return;
    }

    if (gSource == 2) {
        FillShowBuffer(show_frame);
        p.save();
        p.translate(st.pan_x, st.pan_y);
        p.scale(st.zoom, st.zoom);
        p.drawImage(rect(), show_image);
        p.restore();
        QString word;
        if (st.run_state == 2)
            p.setPen(Qt::cyan), word = LanStr(310);
        else if (st.run_state == 3)
            p.setPen(Qt::red), word = LanStr(311);
        else
            p.setPen(Qt::green), word = LanStr(312);
        const QString stageName = StageName(para.system_function, st.edit_stage);
        p.drawText(g.captionAt, LanStr(313).arg(QString::number(camera_slot + 1), stageName, word));
        p.setFont(PanelFont(g.ngFont));
        p.setPen(Qt::green);
        // The caption counts at most 3 stored frames, and none when the edited stage is outside 0
        // to 7.
        const int stored = st.edit_stage >= 0 && st.edit_stage < 8 ? std::min(ng_count[st.edit_stage], 3) : 0;
        p.drawText(g.ngAt, LanStr(314).arg(stageName, QString::number(ng_index + 1), QString::number(stored)));
        return;
    }

    // Live image, template or the main screen: only a slot with an opened camera.
    if (camera_slot >= numCamera || !IsFull())
        return;
    CameraSlotData& d = *slot_data;
    // The template source shows the regions being edited at the edited stage; otherwise the active
    // regions of the current stage are shown. The stage is clamped because it indexes the
    // per-stage arrays below.
    const CammerSingleton& R = gSource == 0 ? *edit_roi : *active_roi;
    const int s = std::clamp(gSource == 0 ? st.edit_stage : st.cur_stage, 0, 7);

    FillShowBuffer(show_frame);
    for (int i = 0; i < std::clamp(R.roi_count[s], 0, CammerSingleton::kMaxRoi); ++i) {
        int l, t, r, b;
        if (!RegionBox(R, s, i, &l, &t, &r, &b))
            continue;
        // Red marks appear only while alarm_blink is 1 and only in failed regions. TimerShowAlarm
        // flips that value, and the buffer refill above removes the marks in the other half of the
        // blink.
        if (st.display_state == 2 && gSource == 1 && alarm_blink == 1) {
            if (!d.roi_ok[s][i])
                MarkBox(show_buffer, d.defect_mask, l, t, r, b, kMarkRed);
        } else if (gSource == 0 && d.HasStage(s)) {
            MarkBox(show_buffer, d.ignore_mask[s], l, t, r, b, kMarkCyan);
        }
    }
    // The preview of the selected region reads the defect mask but uses the same cyan as the
    // ignore marks, and it does not depend on the source.
    if (d.preview_shown && select_roi >= 0 && select_roi < CammerSingleton::kMaxRoi) {
        int l, t, r, b;
        if (RegionBox(R, s, select_roi, &l, &t, &r, &b))
            MarkBox(show_buffer, d.defect_mask, l, t, r, b, kMarkCyan);
    }

    // Pan and zoom apply to the view of the shown camera alone; other views paint their image
    // unzoomed.
    const bool shown = camera_slot == st.show_camera;
    const QTransform unzoomed = p.worldTransform();
    if (shown) {
        p.save();
        p.translate(st.pan_x, st.pan_y);
        p.scale(st.zoom, st.zoom);
    }
    p.drawImage(rect(), show_image);

    // The template source always gets the overlay. Elsewhere display state 0 needs the setting,
    // state 1 needs nothing more, state 2 needs source 1, and state 3 shows no regions.
    const bool overlay = gSource == 0 || st.display_state == 1 || (st.display_state == 0 && para.enable_roi_display) ||
                         (st.display_state == 2 && gSource == 1);
    if (overlay) {
        p.setFont(PanelFont(g.verdictFont));
        if (st.display_state == 1 || gSource == 1) {
            p.setPen(d.camera_ok ? Qt::green : Qt::red);
            p.drawText(g.verdictAt, d.camera_ok ? QStringLiteral("OK") : QStringLiteral("NG"));
            p.drawText(g.averageAt, LanStr(367).arg(mean_gray));
        }
        p.setFont(PanelFont(g.legendFont));
        if (gSource == 0) {
            // A key to the size markers, not part of the image: drawn on the view itself,
            // outside the zoom, so that a zoomed or moved image never takes it off screen.
            p.save();
            p.setWorldTransform(unzoomed);
            // The rows are placed from the visible height, so a view that reaches below the window
            // still shows the legend.
            const int y1 = LegendArea(gShowW, OnScreenSize(this)).top();
            const int rows[2] = {y1, y1 + g.legendRowStep};
            const QColor colours[2] = {QColor(Qt::blue), QColor(QStringLiteral("#E9967A"))};
            const int entries[2] = {22, 24};
            for (int k = 0; k < 2; ++k) {
                p.setPen(colours[k]);
                p.drawText(QRect(10, rows[k], g.legendTextRight - 9, g.legendTextHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 :").arg(LanStr(entries[k])));
                p.fillRect(QRect(g.legendSquareLeft, rows[k], g.legendSquareRight - g.legendSquareLeft + 1,
                                 g.legendTextHeight),
                           colours[k]);
            }
            p.restore();
        }
        const int count = std::clamp(R.roi_count[s], 0, CammerSingleton::kMaxRoi);
        for (int i = 0; i < count; ++i) {
            const QString label = PaintRegion(p, st, R, s, i, count);
            // A null label means the region has nothing for the caption; otherwise the text is
            // kept for the template line drawn further down.
            if (!label.isNull())
                selectionCaption = label;
        }
    }

    if (shown)
        p.restore();
    p.save();
    // Caption positions are given in screen layout coordinates; this scale shrinks them to the
    // size of the view.
    p.scale(st.screen_scale_x, st.screen_scale_y);

    QPen statePen;
    const QString word = StateWord(st, para, s, &statePen);
    p.setPen(statePen);
    p.setFont(PanelFont(g.bigFont));
    if (st.skip_mode) {
        p.setPen(Qt::red);
        p.drawText(g.captionAt, LanStr(575).arg(camera_slot + 1).arg(st.skip_count));
    } else {
        p.drawText(g.captionAt,
                   LanStr(313).arg(QString::number(camera_slot + 1), StageName(para.system_function, s), word));
    }

    double remain = 0;
    bool found = false;
    // The first stage with a running timer supplies the countdown. The re-check time, entry 8
    // after the eight stages, counts only when no stage timer runs.
    for (int k = 0; k < std::clamp(gDNum, 0, 8) && !found; ++k)
        if (st.stage_timer[k])
            remain = st.stage_remain[k], found = true;
    if (!found && st.recheck_timer)
        remain = st.stage_remain[8];
    const QString countdown = CountdownText(remain);
    // The pen is not set here, so the countdown keeps the colour of the caption above: the state
    // colour, or red in skip mode.
    if (!countdown.isEmpty()) {
        p.setFont(PanelFont(g.countdownFont));
        p.drawText(g.countdownAt, countdown);
    }

    p.setFont(PanelFont(g.countFont));
    p.setPen(Qt::green);
    if (gSource != 0) {
        const int slot = std::clamp(camera_slot, 0, 7);
        const QString line =
            para.hide_ng_num
                ? LanStr(655).arg(gAllNum[slot]).arg(st.camera_fps[slot])
                : LanStr(316).arg(gFailNum[slot]).arg(gAllNum[slot]).arg(st.camera_fps[slot]);
        p.drawText(g.countAt, line);
        // PaintCavityLine uses fixed positions reaching past x 1500, so it is left out on screens
        // up to 1024 wide.
        if (st.display_state != 3 && para.enable_cavity_display && gShowW > 1024)
            PaintCavityLine(p);
    } else {
        p.drawText(g.templatesAt, LanStr(315).arg(QString::number(d.temp_index + 1),
                                                  QString::number(d.temp_count[std::clamp(st.edit_stage, 0, 7)]),
                                                  selectionCaption));
        p.drawText(g.tempTimeAt, gTempTime);
    }
    p.restore();

    // The zoom was already restored, so the helper is told whether this is the shown view and
    // applies it again.
    if (drawing == 1)
        PaintShapeInProgress(p, st, shown);
    PaintHint(p, st);
}

// Lists the cavities whose entry in row 1 of cavity_check is 2; others take up no space in the
// line.
void CammerWidget::PaintCavityLine(QPainter& p)
{
    p.drawText(QPoint(67, 85), LanStr(468));
    CavityNames* names = CurrentCavityNames();
    int x = 242;
    int y = 85;
    for (int c = 0; c < CammerSingleton::kCavities; ++c) {
        if (active_roi->cavity_check[1][c] != 2)
            continue;
        // Entries stand 165 apart from x 242. The eighth is at 1397; the next would be at 1562,
        // beyond 1550, so it starts a new row at y 125.
        if (x > 1550)
            y += 40, x = 242;
        p.drawText(QPoint(x, y), LanStr(469).arg(names ? names->getResult(camera_slot, c) : QString()));
        x += 165;
    }
}

// Paints one region in three coordinate systems: size markers in view pixels, measured results in
// image pixels, and shape and label in screen layout coordinates. Returns the label when a region
// is selected on the template, so that PaintView can put it in the caption; otherwise a null
// string.
QString CammerWidget::PaintRegion(QPainter& p, const LiveViewState& st, const CammerSingleton& R, int s, int i,
                                  int count)
{
    const CameraSlotData& d = *slot_data;
    const WizardPara& para = ParaInForce();
    const int function = R.algorithm[s][i];
    // Position regions are painted on the template only.
    if (function == kFuncPosition && gSource != 0)
        return {};
    // With a selection on the template the other regions are hidden, unless move_all is 2.
    const bool anySelected = select_roi != -1;
    if (gSource == 0 && anySelected && i != select_roi && move_all != 2)
        return {};

    // Size markers: the smallest defect and area the settings let through, beside the
    // region's centre.
    if (gSource == 0 && (!anySelected || i == select_roi)) {
        int l, t, r, b;
        if (RegionBox(R, s, i, &l, &t, &r, &b)) {
            int blue = 0;
            int salmon = 0;
            // Without the detail setting, the common limits apply to each region. With it, the
            // region's own limits are used as its algorithm needs them, and other algorithms leave
            // both sides at 0, which draws nothing. An area becomes the side of a square of equal
            // area, so 400 gives 20; for the two counting algorithms a size of 3 gives 2 * 3 + 1 =
            // 7.
            if (!para.enable_display_detail) {
                blue = para.minimum_size;
                salmon = IntSqrt(para.minimum_area);
            } else if (function == kFuncDefect) {
                blue = R.min_size[s][i];
                salmon = IntSqrt(R.max_area[s][i]);
            } else if (function == kFuncWhiteNum || function == kFuncBlackNum) {
                blue = 2 * R.min_size[s][i] + 1;
            }
            const int cy = static_cast<int>((t + b) / 2 * gShowAH);
            // The markers sit a quarter of the region's width left and right of its centre:
            // columns 100 to 300 put them at 150 and 250 before scaling to the view.
            DrawMarkerSquare(p, static_cast<int>(((l + r) / 2 - (r - l) / 4) * gShowAW), cy, blue, Qt::blue);
            DrawMarkerSquare(p, static_cast<int>(((l + r) / 2 + (r - l) / 4) * gShowAW), cy, salmon,
                             QColor(QStringLiteral("#E9967A")));
        }
    }

    const CameraSlotData::RoiDetail& detail = d.roi_detail[s][i];
    p.save();
    p.scale(st.image_scale_x, st.image_scale_y);
    if (st.display_state == 2 && gSource == 1 && !d.camera_ok && !d.roi_ok[s][i]) {
        p.setPen(Qt::red);
        p.setBrush(Qt::NoBrush);
        DrawBlobBoxes(p, detail);
    }
    if (function == kFuncDistMeasure) {
        // The measured edge points are image pixels, like the blob boxes.
        QPen pen(QBrush(Qt::cyan), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        p.setPen(pen);
        // Entry 1 holds the number of points found, entries 2 and 3 their coordinates. One point
        // gets a mark alone; the connecting line needs both, so entry 3 is not read before the
        // count reaches 2.
        const int points = detail[1][1];
        if (points >= 1) {
            const QPointF a(detail[2][2], detail[2][3]);
            p.drawEllipse(QRectF(a.x() - 2.5, a.y(), 4, 4));
            if (points >= 2) {
                const QPointF b(detail[3][2], detail[3][3]);
                p.drawEllipse(QRectF(b.x() - 2.5, b.y(), 4, 4));
                p.drawLine(a + QPointF(0, 2.5), b + QPointF(0, 2.5));
            }
        }
    }
    p.restore();

    p.save();
    p.scale(st.screen_scale_x, st.screen_scale_y);
    p.setBrush(Qt::NoBrush);
    // Dark blue stands for display state 0. In other states a region is green when it passed or
    // when the whole camera passed, so red needs both to have failed.
    QColor colour = st.display_state == 0 ? QColor(Qt::darkBlue)
                    : (d.camera_ok || d.roi_ok[s][i]) ? QColor(Qt::green)
                                                       : QColor(Qt::red);
    p.setPen(colour);
    QPoint anchor;
    switch (R.roi_type[s][i]) {
    case CammerSingleton::kRect:
        R.rect_shape[s][i].Draw(p);
        anchor = R.rect_shape[s][i].rect.topLeft();
        break;
    case CammerSingleton::kCircle:
        R.circle_shape[s][i].Draw(p);
        // A circle's rectangle may have been dragged up or to the left; normalizing it makes
        // topLeft the real upper left corner for the label.
        anchor = R.circle_shape[s][i].rect.normalized().topLeft();
        break;
    case CammerSingleton::kPolygon:
        R.polygon_shape[s][i].Draw(p);
        if (!R.polygon_shape[s][i].points.isEmpty())
            anchor = R.polygon_shape[s][i].points.first();
        break;
    default:
        break;
    }
    // The selected vertex gets a ring, and select_point is checked against the polygon's current
    // vertex count before it is used as an index.
    if (gSource == 0 && i == select_roi && R.roi_type[s][i] == CammerSingleton::kPolygon && edit_roi &&
        select_point >= 0 && select_point < edit_roi->polygon_shape[std::clamp(st.edit_stage, 0, 7)][i].Count()) {
        const QPoint v = edit_roi->polygon_shape[std::clamp(st.edit_stage, 0, 7)][i].points[select_point];
        p.setPen(QPen(Qt::cyan, kVertexRingPen));
        p.drawEllipse(QRect(v.x() - kVertexRingRadius, v.y() - kVertexRingRadius, 2 * kVertexRingRadius,
                            2 * kVertexRingRadius));
        // The label below uses the region's colour, so the ring's cyan must not stay set.
        p.setPen(colour);
    }

    const QString value = function == kFuncDistMeasure
                              ? QStringLiteral("%1, %2").arg(detail[1][1]).arg(d.roi_value[s][i])
                              : QString::number(d.roi_value[s][i]);
    const QString label = RegionLabel(i, RegionLimitText(R, s, i, para), value, count);
    // The label is 25 high and ends just above the anchor: for y 100 it covers 74 to 98. With a
    // selection on the template it is not drawn here, because the caption carries it.
    if (gSource != 0 || !anySelected)
        p.drawText(QRect(anchor.x(), anchor.y() - 26, 400, 25), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.restore();
    return gSource == 0 && anySelected ? label : QString();
}

// Draws the unfinished shape of the current tool under the same pan and zoom as the image, so that
// it stays on the image point where it was started.
void CammerWidget::PaintShapeInProgress(QPainter& p, const LiveViewState& st, bool shown)
{
    p.save();
    if (shown) {
        p.translate(st.pan_x, st.pan_y);
        p.scale(st.zoom, st.zoom);
    }
    p.setPen(Qt::green);
    p.setBrush(Qt::NoBrush);
    if (st.draw_tool == CammerSingleton::kPolygon) {
        // The count is limited to the points actually stored. The lines join consecutive points
        // without a closing edge, and a ring marks the first point; a single point shows the ring
        // alone.
        const int n = std::min(poly_count, static_cast<int>(poly_points.size()));
        p.setPen(QPen(Qt::green, 2));
        for (int k = 1; k < n; ++k)
            p.drawLine(poly_points[k - 1], poly_points[k]);
        if (n > 0) {
            p.setPen(Qt::cyan);
            p.drawEllipse(QRect(poly_points[0].x() - 5, poly_points[0].y() - 5, 10, 10));
        }
    } else if (st.draw_tool == CammerSingleton::kCircle) {
        draw_circle.Draw(p);
    } else if (st.draw_tool == CammerSingleton::kRect) {
        draw_rect.Draw(p);
    }
    p.restore();
}

// One blink step: flips alarm_blink between 0 and 1 while the camera's verdict is NG. Once the
// verdict is OK or the slot data is gone, it stops the timer and resets the value. The repaint is
// requested in that case too, since otherwise the last red marks would stay on screen.
void CammerWidget::TimerShowAlarm()
{
    if (!slot_data || slot_data->camera_ok) {
        if (alarm_timer)
            alarm_timer->stop();
        alarm_blink = 0;
    } else if (alarm_blink == 0) {
        alarm_blink = 1;
    } else if (alarm_blink == 1) {
        alarm_blink = 0;
    }
    update();
}
