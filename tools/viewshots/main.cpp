// viewshots <folder>
// Pictures of camera slot 0's view on a synthetic mould of 1280 x 1024 that the engine
// judged NG (chips in two of three Defect regions), for the small (1024 x 768) and the
// large (1920 x 1080) screen, captions in simplified Chinese:
//   view-alarm-<W>.png     the region screen's live image during the alarm, blink on; on
//                          the large screen the marked cavities' names, cavity 2 renamed
//   view-template-<W>.png  the region screen's template view
//   ngimage-<W>.png        the NG result image of the stage
// and of region editing on the template, by scripted touches on the view:
//   region-draw-<W>.png     a rectangle being dragged open over a bright chip
//   region-panel-<W>.png    the new white-area region selected, its panel beside it
//   region-preview-<W>.png  its grey bound moved on the slider: the chip marked by the preview
//   region-circle-<W>.png   in English, a circle dragged open tall, its panel clear of its handles
//   region-circle-grown-<W>.png  its outer radius stepped up 50 times: the panel moved clear again
// Runs in a temporary folder; nothing is read from or written to the working directory.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QMutex>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "camera/cameraglobals.h"
#include "camera/cavitynames.h"
#include "camera/cammerwidget.h"
#include "camera/failimages.h"
#include "camera/liveview.h"
#include "camera/regiondrawing.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "support/mouldscene.h"
#include "uikit/colorbutton.h"
#include "uikit/slider.h"
#include "vision/cameraslotdata.h"
#include "vision/cammerrecongnize.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/judgingseams.h"
#include "vision/regionfunctions.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 1024;

void CopyGrey(const cv::Mat& grey, std::vector<unsigned char>& buffer)
{
    cv::Mat pixels = grey.isContinuous() ? grey : grey.clone();
    std::memcpy(buffer.data(), pixels.data, std::min(buffer.size(), pixels.total()));
}

bool Shoot(const QString& folder, int screenW, int screenH)
{
    SetImageGeometry(kW, kH, screenW, screenH, false);
    gisColor = 0;
    gDNum = 2;
    gTempNum = 8;
    numCamera = 1;

    CammerWidget view(nullptr, 0);
    view.resize(screenW, screenH);
    CameraSlotData& d = *view.slot_data;
    const cv::Mat scene = MouldScene(cv::Size(kW, kH), 11);
    const cv::Point2d centre(kW / 2.0, kH / 2.0);
    for (int t = 0; t < 4; ++t) {
        CopyGrey(SceneVariant(scene, {0, 0}, 0, centre, 1, 0, 1.5, 20 + t), *d.TemplateBuffer(0, t));
        d.temp_valid[0][t] = 1;
    }
    d.temp_count[0] = 4;

    // Three Defect regions drawn on the screen (screen units).
    CammerSingleton& R = *view.active_roi;
    const QRect boxes[3] = {QRect(screenW / 10, screenH / 8, screenW / 4, screenH / 4),
                            QRect(screenW / 2, screenH / 6, screenW / 3, screenH / 4),
                            QRect(screenW / 5, screenH / 2, screenW / 2, screenH / 3)};
    R.roi_count[0] = 3;
    for (int i = 0; i < 3; ++i) {
        R.algorithm[0][i] = kFuncDefect;
        R.roi_type[0][i] = CammerSingleton::kRect;
        R.min_size[0][i] = 1;
        R.sensibility[0][i] = 30;
        R.max_area[0][i] = 20;
        R.rect_shape[0][i].rect = boxes[i];
        R.rect_shape[0][i].setImageRect();
        d.roi_mask[0][i] = R.rect_shape[0][i].UpdateMask();
    }
    // Cavities 1..3 marked, so the large screen's cavity line draws their names.
    for (int c = 0; c < 3; ++c)
        R.cavity_check[1][c] = 2;
    *view.edit_roi = R;
    delete view.engine;
    view.engine = new CammerRecong(view.active_roi, view.slot_data.get());

    cv::Mat frame = SceneVariant(scene, {0, 0}, 0, centre, 1, 0, 1.5, 99);
    for (int i : {0, 2}) {
        const ClustomRect& r = R.rect_shape[0][i];
        const cv::Point c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        cv::circle(frame, c, 14, cv::Scalar(250), -1);
        cv::line(frame, c + cv::Point(30, 10), c + cv::Point(90, 40), cv::Scalar(15), 5);
    }
    CopyGrey(frame, d.new_frame);
    view.engine->ShapeMatch();
    view.engine->Run(0);
    view.show_frame = d.detect_frame;

    LiveViewState st;
    st.image_scale_x = double(screenW) / kW;
    st.image_scale_y = double(screenH) / kH;
    st.cycle_phase = 2;
    const auto paint = [&](const QString& name) {
        QImage canvas(screenW, screenH, QImage::Format_RGB32);
        QPainter p(&canvas);
        view.PaintView(p, st);
        p.end();
        return canvas.save(QDir(folder).filePath(name));
    };
    bool ok = true;
    gSource = 1;
    st.display_state = 2;
    view.alarm_blink = 1;
    ok = paint(QStringLiteral("view-alarm-%1.png").arg(screenW)) && ok;
    gSource = 0;
    st.display_state = 3;
    ok = paint(QStringLiteral("view-template-%1.png").arg(screenW)) && ok;
    gSource = -1;

    std::vector<unsigned char> slot(static_cast<size_t>(kW) * kH * 4);
    gpFailImage[0][0][0] = slot.data();
    view.SaveFailImage(0, 0);
    QImage ng;
    ok = LoadFailImage(0, 0, 0, &ng) && ng.save(QDir(folder).filePath(QStringLiteral("ngimage-%1.png").arg(screenW))) && ok;
    gpFailImage[0][0][0] = nullptr;
    return ok;
}

void Touch(QWidget& view, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, p, view.mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

bool ShootRegionEditing(const QString& folder, int screenW, int screenH)
{
    SetImageGeometry(kW, kH, screenW, screenH, false);
    numCamera = 1;
    gpWPara->enable_white_area = 1;
    gpWPara->enable_defect_detect = 0;

    CammerWidget view(nullptr, 0);
    view.resize(screenW, screenH);
    CameraSlotData& d = *view.slot_data;
    cv::Mat templ = SceneVariant(MouldScene(cv::Size(kW, kH), 11), {0, 0}, 0, cv::Point2d(kW / 2.0, kH / 2.0), 1, 0,
                                 1.5, 20);
    cv::circle(templ, cv::Point(kW * 45 / 100, kH * 45 / 100), 18, cv::Scalar(252), -1);
    CopyGrey(templ, *d.TemplateBuffer(0, 0));
    d.temp_valid[0][0] = 1;
    d.temp_count[0] = 1;
    d.temp_index = 0;
    CopyGrey(templ, view.show_frame);
    gSource = 0;
    RegionEdit() = RegionEditContext();
    RegionEdit().draw_tool = RegionDrawing::kRectTool;

    const auto shoot = [&](const QString& name) {
        return view.grab().save(QDir(folder).filePath(name.arg(screenW)));
    };
    const QPoint from(screenW * 3 / 10, screenH * 3 / 10), to(screenW * 6 / 10, screenH * 58 / 100);
    Touch(view, QEvent::MouseButtonPress, from);
    Touch(view, QEvent::MouseMove, from + QPoint(2, 2));
    Touch(view, QEvent::MouseMove, to);
    bool ok = shoot(QStringLiteral("region-draw-%1.png"));
    Touch(view, QEvent::MouseButtonRelease, to);
    ok = view.select_roi == 0 && shoot(QStringLiteral("region-panel-%1.png")) && ok;
    view.slider_sens->setValue(240);
    ok = d.preview_shown && shoot(QStringLiteral("region-preview-%1.png")) && ok;

    // In English, a circle from a tall drag: its handles on the circle, the panel clear
    // of them; then its outer radius stepped +1 fifty times and let go: the panel clear
    // of the grown circle.
    gLan = 1;
    view.DeselectROI();
    RegionEdit().draw_tool = RegionDrawing::kCircleTool;
    const QPoint top(screenW * 35 / 100, screenH * 26 / 100), bottom(screenW * 54 / 100, screenH * 65 / 100);
    Touch(view, QEvent::MouseButtonPress, top);
    Touch(view, QEvent::MouseMove, top + QPoint(2, 2));
    Touch(view, QEvent::MouseMove, bottom);
    Touch(view, QEvent::MouseButtonRelease, bottom);
    ok = view.select_roi == 1 && shoot(QStringLiteral("region-circle-%1.png")) && ok;
    view.btn_object->click();
    for (int k = 0; k < 50; ++k)
        view.btn_step[1]->click();
    QCoreApplication::processEvents();
    ok = shoot(QStringLiteral("region-circle-grown-%1.png")) && ok;
    gLan = 0;
    gSource = -1;
    RegionEdit() = RegionEditContext();
    gpWPara->enable_defect_detect = 1;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: viewshots <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir work;
    if (!work.isValid() || !QDir().mkpath(folder))
        return 2;
    QDir::setCurrent(work.path());

    FillLanStr();
    gLan = 0;
    static QMutex saveFail;
    pMutexSaveFail = &saveFail;
    WizardPara para;
    for (int& on : para.detect_enable)
        on = 0;
    para.detect_enable[0] = 1;
    para.enable_correct = -1;
    para.enable_display_detail = 1;
    para.cnt_net_enable = 0;
    gpWPara = &para;
    JudgingSeams::SetCurrentStageHook([] { return 0; });
    JudgingSeams::SetCycleTriggerHook([] { return 0; });
    JudgingSeams::SetRecordHook([](const QString&) {});
    // The cavity names with cavity 2 of camera 1 renamed, as the editor confirms it.
    para.enable_cavity_display = 1;
    static CavityNames cavities;
    cavities.Databaseinit(QStringLiteral("CavityDatabase.db"));
    QStringList names;
    cavities.ReadRow(CavityNames::kEditing, 0, &names);
    names[1] = QStringLiteral("左上");
    cavities.StoreEditing(0, names);
    cavities.Initialize(CavityNames::kEditing, CavityNames::kCommitted);
    LiveViewSeams::cavityNames = [] { return &cavities; };

    const bool ok = Shoot(folder, 1024, 768) && Shoot(folder, 1920, 1080) && ShootRegionEditing(folder, 1024, 768) &&
                    ShootRegionEditing(folder, 1920, 1080);
    gpWPara = nullptr;
    return ok ? 0 : 1;
}
