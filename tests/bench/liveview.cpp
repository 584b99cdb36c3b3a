// Cost of one paint of a camera view of 1280 x 1024 (the view as large as the image), with
// the 20 regions of a judged stage whose later frame has chips:
//  - Result: the main screen showing the stage's verdict (outlines, labels, captions),
//  - AlarmBlink: the region screen's live image during an alarm, blink phase on (red
//    defect pixels, blob boxes),
//  - Template: the region screen's template view (ignore points, legend, size markers).
// Run by hand: build/tests/bench_liveview
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <memory>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "camera/liveview.h"
#include "core/catalogue.h"
#include "core/cycleglobals.h"
#include "support/judgedstage.h"
#include "support/workdir.h"
#include "vision/cameraslotdata.h"

namespace {

struct JudgedView {
    WorkDir dir{false};
    JudgedStage stage{1280, 20, 0};
    std::unique_ptr<CammerWidget> view;
    QImage canvas{1280, 1024, QImage::Format_RGB32};

    JudgedView()
    {
        FillLanStr();
        EngineRig& rig = stage.rig;
        rig.SetFrame(stage.ChippedFrame());
        rig.Judge(0);
        numCamera = 1;
        view = std::make_unique<CammerWidget>(nullptr, 0);
        view->resize(1280, 1024);
        CameraSlotData& d = *view->slot_data;
        *view->active_roi = *rig.record;
        *view->edit_roi = *rig.record;
        d.detect_frame = rig.slot->detect_frame;
        d.defect_mask = rig.slot->defect_mask;
        d.camera_ok = rig.slot->camera_ok;
        d.roi_detail = rig.slot->roi_detail;
        std::copy(&rig.slot->roi_ok[0][0], &rig.slot->roi_ok[0][0] + 8 * 50, &d.roi_ok[0][0]);
        std::copy(&rig.slot->roi_value[0][0], &rig.slot->roi_value[0][0] + 8 * 50, &d.roi_value[0][0]);
        view->show_frame = d.detect_frame;
        view->alarm_blink = 1;
    }
};

JudgedView& View()
{
    static JudgedView view;
    return view;
}

void Paint(benchmark::State& state, int source, int displayState)
{
    JudgedView& v = View();
    gSource = source;
    LiveViewState st;
    st.display_state = displayState;
    st.cycle_phase = 2;
    for (auto _ : state) {
        QPainter p(&v.canvas);
        v.view->PaintView(p, st);
        p.end();
        benchmark::DoNotOptimize(v.canvas.constBits());
    }
    gSource = -1;
}

void Result(benchmark::State& state) { Paint(state, -1, 1); }
void AlarmBlink(benchmark::State& state) { Paint(state, 1, 2); }
void Template(benchmark::State& state) { Paint(state, 0, 3); }

BENCHMARK(Result)->Unit(benchmark::kMillisecond);
BENCHMARK(AlarmBlink)->Unit(benchmark::kMillisecond);
BENCHMARK(Template)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
