#include <QtTest>

#include <QMutex>
#include <QPainter>
#include <opencv2/imgproc.hpp>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/failimages.h"
#include "camera/liveview.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/cycleglobals.h"
#include "support/enginerig.h"
#include "support/mouldscene.h"
#include "support/workdir.h"
#include "vision/bmpfile.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

namespace {

// Not a multiple of 4: bitmap rows are padded, frames are not.
constexpr int W = 322;
constexpr int H = 256;
const cv::Rect kNgBox(40, 60, 100, 80);
const cv::Rect kOkBox(180, 60, 100, 80);
const cv::Rect kChip(80, 90, 10, 8);

template <typename T>
struct Restore {
    T& ref;
    T saved;
    explicit Restore(T& r) : ref(r), saved(r) {}
    ~Restore() { ref = saved; }
};

// Camera slot 0 made as the program makes it, showing a stage that the engine judged on a
// stored mould frame: region 1 (Defect) caught a chip, region 2 (Defect) is clean.
struct JudgedView {
    WorkDir dir{false};
    EngineRig rig{W, H};
    Restore<int> cameras{numCamera};
    Restore<int> source{gSource};
    Restore<QMutex*> lock{pMutexSaveFail};
    QMutex mutex;
    std::unique_ptr<CammerWidget> view;
    cv::Mat frame;
    int failStates[8][8] = {};

    JudgedView()
    {
        FillLanStr();
        pMutexSaveFail = &mutex;
        rig.para.enable_correct = -1;
        const cv::Mat scene = MouldScene(cv::Size(W, H), 7);
        for (int t = 0; t < 4; ++t)
            rig.SetTemplate(0, t, SceneVariant(scene, {0, 0}, 0, {W / 2.0, H / 2.0}, 1, 0, 1.5, 10 + t));
        rig.SetRegion(0, 0, kNgBox, kFuncDefect, 1, 30, 20);
        rig.SetRegion(0, 1, kOkBox, kFuncDefect, 1, 30, 20);
        rig.Train();
        frame = SceneVariant(scene, {0, 0}, 0, {W / 2.0, H / 2.0}, 1, 0, 1.5, 99);
        frame(kChip).setTo(255);
        rig.SetFrame(frame);
        rig.Judge(0);

        numCamera = 1;
        view = std::make_unique<CammerWidget>(nullptr, 0);
        view->resize(W, H);
        CameraSlotData& d = *view->slot_data;
        // The screen is the image here: the shapes' screen corners are their image boxes.
        const cv::Rect boxes[2] = {kNgBox, kOkBox};
        for (int i = 0; i < 2; ++i)
            rig.record->rect_shape[0][i].rect = QRect(boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height);
        *view->active_roi = *rig.record;
        *view->edit_roi = *rig.record;
        d.detect_frame = rig.slot->detect_frame;
        d.new_frame = rig.slot->new_frame;
        d.defect_mask = rig.slot->defect_mask;
        d.camera_ok = rig.slot->camera_ok;
        d.roi_detail = rig.slot->roi_detail;
        std::copy(&rig.slot->roi_ok[0][0], &rig.slot->roi_ok[0][0] + 8 * 50, &d.roi_ok[0][0]);
        std::copy(&rig.slot->roi_value[0][0], &rig.slot->roi_value[0][0] + 8 * 50, &d.roi_value[0][0]);
        view->show_frame = d.detect_frame;
        LiveViewSeams::failState = [this](int c, int s) { return &failStates[c][s]; };
    }
    ~JudgedView()
    {
        LiveViewSeams::failState = nullptr;
        for (auto& stage : gpFailImage[0])
            for (auto& slot : stage)
                delete[] slot, slot = nullptr;
    }
    // The result-image slots of this camera, as the main window makes them.
    void MakeResultSlots()
    {
        for (auto& stage : gpFailImage[0])
            for (auto& slot : stage)
                slot = new unsigned char[static_cast<size_t>(W) * H * 4];
    }

    QImage Paint(const LiveViewState& st, QRgb background = qRgb(1, 2, 3))
    {
        QImage canvas(W, H, QImage::Format_RGB32);
        canvas.fill(background);
        QPainter p(&canvas);
        view->PaintView(p, st);
        return canvas;
    }
    uint32_t Mark(int x, int y) const
    {
        uint32_t word;
        std::memcpy(&word, view->show_buffer.data() + (static_cast<size_t>(y) * W + x) * 4, 4);
        return word & 0x00FFFFFF;
    }
    bool Masked(const std::vector<unsigned char>& mask, int x, int y) const { return mask[y * W + x] != 0; }
};

LiveViewState AlarmOnLiveImage()
{
    LiveViewState st;
    st.display_state = 2;
    st.screen_scale_x = st.screen_scale_y = 1;  // the screen is the image here
    return st;
}

int PixelsUnlike(const QImage& a, const QImage& b, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

class TestLiveView : public QObject {
    Q_OBJECT
private slots:
    void ngRegionsBlinkRedExactlyOnTheDefectPixels();
    void ignorePointsOnlyInTheTemplateView();
    void slotWithoutCameraPaintsNothing();
    void captionsAndCountdown();
    void templateViewShowsOnlyTheSelectedRegion();
    void legendLiesOnTheViewWhateverTheZoom_data();
    void legendLiesOnTheViewWhateverTheZoom();
    void blinkStopsOnceTheCameraIsOk();
    void ngImageKeepsTheFirstNgRegion();
    void alarmClearCaptionAdvancesTheState();
    void retrainImageIsTheTemplateTheEngineReads();
};

void TestLiveView::ngRegionsBlinkRedExactlyOnTheDefectPixels()
{
    JudgedView v;
    QVERIFY(!v.rig.slot->roi_ok[0][0]);
    QVERIFY(v.rig.slot->roi_ok[0][1]);
    QVERIFY(!v.rig.slot->camera_ok);
    const std::vector<unsigned char>& mask = v.view->slot_data->defect_mask;
    QVERIFY(v.Masked(mask, kChip.x + 4, kChip.y + 4));

    gSource = 1;
    v.view->alarm_blink = 1;
    const QImage shown = v.Paint(AlarmOnLiveImage());
    int red = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool inNg = kNgBox.contains(cv::Point(x, y));
            const bool expectRed = inNg && v.Masked(mask, x, y);
            if ((v.Mark(x, y) == 0xFF0000) != expectRed)
                QFAIL(qPrintable(QStringLiteral("mark at %1,%2").arg(x).arg(y)));
            red += expectRed;
        }
    }
    QVERIFY(red > 0);
    // Inside the chip, away from its blob box's outline, the view shows the mark.
    QCOMPARE(shown.pixel(kChip.x + 4, kChip.y + 4) & 0xFFFFFF, 0xFF0000u);
    // The blob box of the NG region is outlined in red in the view.
    const CameraSlotData::RoiDetail& detail = v.view->slot_data->roi_detail[0][0];
    QVERIFY(MarkCount(detail) >= 1);
    QCOMPARE(shown.pixel(detail[1][0], detail[1][1]) & 0xFFFFFF, 0xFF0000u);

    // The blink's dark phase, and the main screen during an alarm: the frame as it is.
    v.view->alarm_blink = 0;
    v.Paint(AlarmOnLiveImage());
    QCOMPARE(v.Mark(kChip.x + 4, kChip.y + 4), 0u + (v.frame.at<uchar>(kChip.y + 4, kChip.x + 4) * 0x010101u));
    gSource = -1;
    v.view->alarm_blink = 1;
    const QImage main = v.Paint(AlarmOnLiveImage());
    QCOMPARE(v.Mark(kChip.x + 4, kChip.y + 4), 0xFFFFFFu);
    // No outline of the OK region either: its left edge shows the frame.
    const QPoint edge(kOkBox.x, kOkBox.y + 40);
    QCOMPARE(main.pixel(edge) & 0xFFFFFF, v.frame.at<uchar>(edge.y(), edge.x()) * 0x010101u);
}

void TestLiveView::ignorePointsOnlyInTheTemplateView()
{
    JudgedView v;
    std::vector<unsigned char>& ignore = *v.view->slot_data->IgnoreMask(0);
    ignore[(kOkBox.y + 10) * W + kOkBox.x + 10] = 255;  // inside a region
    ignore[5 * W + 5] = 255;                            // outside every region
    LiveViewState st = AlarmOnLiveImage();
    st.display_state = 0;

    gSource = 0;
    v.Paint(st);
    QCOMPARE(v.Mark(kOkBox.x + 10, kOkBox.y + 10), 0x00FFFFu);
    QVERIFY(v.Mark(5, 5) != 0x00FFFFu);

    gSource = 1;
    v.Paint(st);
    QVERIFY(v.Mark(kOkBox.x + 10, kOkBox.y + 10) != 0x00FFFFu);
}

void TestLiveView::slotWithoutCameraPaintsNothing()
{
    JudgedView v;
    gSource = 1;
    numCamera = 0;
    const QImage empty(W, H, QImage::Format_RGB32);
    QImage canvas = v.Paint(AlarmOnLiveImage(), qRgb(9, 9, 9));
    QCOMPARE(PixelsUnlike(canvas, QImage(canvas).copy(), canvas.rect()), 0);
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7)
            QCOMPARE(canvas.pixel(x, y), qRgb(9, 9, 9));
    numCamera = 1;
    canvas = v.Paint(AlarmOnLiveImage(), qRgb(9, 9, 9));
    QVERIFY(canvas.pixel(W / 2, H - 5) != qRgb(9, 9, 9));
}

void TestLiveView::captionsAndCountdown()
{
    JudgedView v;
    gSource = -1;
    LiveViewState st;
    st.screen_scale_x = st.screen_scale_y = 1;
    st.cycle_phase = 1;
    const QImage plain = v.Paint(st);
    // The camera caption sits on its baseline at the left of the small screen.
    const QImage frameOnly = v.view->show_image.copy();
    QVERIFY(PixelsUnlike(plain, frameOnly, QRect(5, 4, 100, 18)) > 20);
    QCOMPARE(PixelsUnlike(plain, frameOnly, QRect(5, 24, 100, 18)), 0);
    // Countdown: drawn above 0.02 s only, at its place.
    const QRect countdown(270, 4, W - 270, 18);
    st.stage_timer[1] = true;
    st.stage_remain[1] = 0.02;
    QCOMPARE(PixelsUnlike(plain, v.Paint(st), countdown), 0);
    st.stage_remain[1] = 0.021;
    QVERIFY(PixelsUnlike(plain, v.Paint(st), countdown) > 0);
    // No active stage timer and no re-check: nothing counts down.
    st.stage_timer[1] = false;
    QCOMPARE(PixelsUnlike(plain, v.Paint(st), countdown), 0);
    st.recheck_timer = true;
    st.stage_remain[8] = 3.5;
    QVERIFY(PixelsUnlike(plain, v.Paint(st), countdown) > 0);
}

void TestLiveView::templateViewShowsOnlyTheSelectedRegion()
{
    JudgedView v;
    gSource = 0;
    LiveViewState st = AlarmOnLiveImage();
    st.display_state = 3;
    const QPoint ngEdge(kNgBox.x, kNgBox.y + 40);
    const QPoint okEdge(kOkBox.x, kOkBox.y + 40);
    const QRect okLabel(kOkBox.x, kOkBox.y - 26, 120, 25);
    auto frameAt = [&](const QImage& shown, QPoint p) {
        return (shown.pixel(p) & 0xFFFFFF) == v.frame.at<uchar>(p.y(), p.x()) * 0x010101u;
    };

    // Nothing selected: every region with its label.
    QImage shown = v.Paint(st);
    const QImage frameOnly = v.view->show_image.copy();
    QVERIFY(!frameAt(shown, ngEdge));
    QVERIFY(!frameAt(shown, okEdge));
    QVERIFY(PixelsUnlike(shown, frameOnly, okLabel) > 0);

    // Region 2 selected: only it, without its label (that goes into the templates line).
    v.view->select_roi = 1;
    shown = v.Paint(st);
    QVERIFY(frameAt(shown, ngEdge));
    QVERIFY(!frameAt(shown, okEdge));
    QCOMPARE(PixelsUnlike(shown, frameOnly, okLabel), 0);

    // Moving all regions shows the others too.
    v.view->move_all = 2;
    shown = v.Paint(st);
    QVERIFY(!frameAt(shown, ngEdge));
}

void TestLiveView::legendLiesOnTheViewWhateverTheZoom_data()
{
    QTest::addColumn<int>("showW");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    for (int showW : {1024, 1920}) {
        QTest::addRow("%d, as drawn", showW) << showW << 1.0 << QPointF();
        QTest::addRow("%d, zoomed in", showW) << showW << 2.0 << QPointF();
        QTest::addRow("%d, zoomed in, panned", showW) << showW << 3.0 << QPointF(-200, -300);
    }
}

// The legend of the size markers is a key to the view, not part of the image: it stays at
// the view's bottom left, wholly in sight, however the image is zoomed and moved.
void TestLiveView::legendLiesOnTheViewWhateverTheZoom()
{
    QFETCH(int, showW);
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    JudgedView v;
    Restore<int> width{gShowW};
    gShowW = showW;
    gSource = 0;
    LiveViewState st = AlarmOnLiveImage();
    st.display_state = 3;
    st.show_camera = 0;
    st.zoom = zoom;
    st.pan_x = pan.x();
    st.pan_y = pan.y();
    const QImage shown = v.Paint(st);
    // Rows of the two swatches (blue, then salmon) and their columns, as each layout draws them.
    const bool small = showW <= 1024;
    const int top = H - (small ? 50 : 80);
    const int step = small ? 30 : 40;
    const int rowHeight = small ? 20 : 25;
    const QRect swatch(small ? 110 : 160, top, small ? 20 : 25, rowHeight);
    const QRgb colours[2] = {qRgb(0, 0, 255), qRgb(0xE9, 0x96, 0x7A)};
    for (int k = 0; k < 2; ++k) {
        const QRect r = swatch.translated(0, k * step);
        QVERIFY(QRect(0, 0, W, H).contains(r));
        for (QPoint p : {r.topLeft(), r.bottomRight(), r.center()})
            QCOMPARE(shown.pixel(p) & 0xFFFFFF, colours[k] & 0xFFFFFF);
    }
}

void TestLiveView::blinkStopsOnceTheCameraIsOk()
{
    JudgedView v;
    CammerWidget& w = *v.view;
    w.slot_data->camera_ok = false;
    w.alarm_timer->start(1000);
    QCOMPARE(w.alarm_blink, 0);
    w.TimerShowAlarm();
    QCOMPARE(w.alarm_blink, 1);
    w.TimerShowAlarm();
    QCOMPARE(w.alarm_blink, 0);
    w.alarm_blink = 5;  // not a blink phase: left alone
    w.TimerShowAlarm();
    QCOMPARE(w.alarm_blink, 5);
    QVERIFY(w.alarm_timer->isActive());
    w.alarm_blink = 1;
    w.slot_data->camera_ok = true;
    w.TimerShowAlarm();
    QCOMPARE(w.alarm_blink, 0);
    QVERIFY(!w.alarm_timer->isActive());
}

void TestLiveView::ngImageKeepsTheFirstNgRegion()
{
    JudgedView v;
    v.MakeResultSlots();
    CameraSlotData& d = *v.view->slot_data;
    v.view->active_roi->roi_count[0] = 3;
    v.view->active_roi->roi_type[0][2] = CammerSingleton::kRect;
    d.roi_ok[0][2] = false;
    gFailIndex[0][0] = 0;

    v.view->SaveFailImage(0, 0);
    QCOMPARE(gFailIndex[0][0], 1);
    QImage ng;
    QVERIFY(LoadFailImage(0, 0, 0, &ng));
    const CameraSlotData::RoiDetail& detail = d.roi_detail[0][0];
    QCOMPARE(ng.pixel(detail[1][0], detail[1][1]) & 0xFFFFFF, 0xFF0000u);  // blob box
    QCOMPARE(ng.pixel(kNgBox.x, kNgBox.y + 40) & 0xFFFFFF, 0xFF0000u);      // outline
    QCOMPARE(ng.pixel(kOkBox.x, kOkBox.y + 40) & 0xFFFFFF, 0x00FF00u);

    // Region 1 judged OK now, region 3 still NG: the pending number stays until the saver
    // clears it; then the next image gives its own first NG region.
    d.roi_ok[0][0] = true;
    v.view->SaveFailImage(0, 0);
    QCOMPARE(gFailIndex[0][0], 1);
    gFailIndex[0][0] = 0;
    v.view->SaveFailImage(0, 0);
    QCOMPARE(gFailIndex[0][0], 3);
    gFailIndex[0][0] = 0;
}

void TestLiveView::alarmClearCaptionAdvancesTheState()
{
    JudgedView v;
    v.MakeResultSlots();
    v.view->SaveFailImage(1, 0);
    QImage before;
    QVERIFY(LoadFailImage(0, 1, 0, &before));
    const QRect caption(55, 40, W - 55, 40);

    v.failStates[0][1] = 3;  // waiting for the operator: no caption yet
    v.view->UpdateFailImage(1, 0);
    QCOMPARE(v.failStates[0][1], 3);
    QImage after;
    QVERIFY(LoadFailImage(0, 1, 0, &after));
    QCOMPARE(PixelsUnlike(before, after, after.rect()), 0);

    v.failStates[0][1] = 7;
    v.view->UpdateFailImage(1, 0);
    QCOMPARE(v.failStates[0][1], 8);
    QVERIFY(LoadFailImage(0, 1, 0, &after));
    QVERIFY(PixelsUnlike(before, after, caption) > 0);
    QCOMPARE(PixelsUnlike(before, after, QRect(0, 0, W, 40)), 0);
}

void TestLiveView::retrainImageIsTheTemplateTheEngineReads()
{
    JudgedView v;
    CameraSlotData& d = *v.view->slot_data;
    cv::Mat newer = v.frame.clone();
    cv::circle(newer, {200, 200}, 20, cv::Scalar(30), -1);
    std::memcpy(d.new_frame.data(), newer.data, d.new_frame.size());
    const int count = d.temp_count[0];

    v.view->SaveReTrainImage(0);
    QVERIFY(d.temp_image[0][0] == d.new_frame);
    QVERIFY(d.detect_frame == d.new_frame);
    QVERIFY(v.view->show_frame == d.new_frame);
    QCOMPARE(d.temp_count[0], count);

    const QString path = CameraSlotData::TemplatePath(0, 0, 0);
    QImage file(path);
    QCOMPARE(file.format(), QImage::Format_Indexed8);
    QCOMPARE(file.size(), QSize(W, H));
    QCOMPARE(file.colorTable().size(), 256);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(file.colorTable()[i], qRgb(i, i, i));
    CameraSlotData reread(0);
    for (const auto& problem : reread.LoadTemplates())
        QVERIFY2(problem.stage != 0 || problem.index != 0, qPrintable(problem.reason));
    QVERIFY(reread.temp_image[0][0] == d.new_frame);
}

QTEST_MAIN(TestLiveView)
#include "test_liveview.moc"
