// The detection cycle's share of the reaction time: from the polling pass that sees the
// cycle input to the published interlock outputs, with a stage delay of 0 and eight
// cameras at 1280 x 1024 with 20 regions each (Defect in place of the distance
// regions, so that a clean frame is OK), judged one after the other on one core
// (one trained engine judges for every camera slot: the cost of eight engines in a
// row). A frame with a foreign object in a region gives the alarm stop (clamp and alarm outputs), a clean one
// the OK cycle (clamping allowed again). Not included: the I/O link to the board
// (bench_iolink) and the 3 ms polling period.
//
// Run: taskset -c 2 bench_cycle

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/cycleglobals.h"
#include "cycle/detectioncycle.h"
#include "support/benchstats.h"
#include "support/judgedstage.h"

namespace {

class Board : public CycleIO {
public:
    void SetOut(int index, bool on) override { pending[index] = on; }
    void FlashOut() override { std::copy(std::begin(pending), std::end(pending), published); }
    bool OutState(int index) override { return pending[index]; }
    bool InState(int index) override { return index == 0; }
    bool LinkLost() override { return false; }
    bool pending[9] = {};
    bool published[9] = {};
};

class Cameras : public CycleCameras {
public:
    explicit Cameras(JudgedStage& stage) : stage(stage) {}
    int Count() override { return 8; }
    bool Lost() override { return false; }
    void Judge(int camera, int, bool) override
    {
        stage.rig.Judge(0);
        ok[camera] = stage.rig.slot->camera_ok;
    }
    bool CameraOk(int camera) override { return ok[camera]; }
    void SetCameraOk(int camera, bool value) override { ok[camera] = value; }
    bool HasCamera(int) override { return false; }  // frames are always there
    void SetNoFrame(int camera, int) override { ok[camera] = false; }
    void DeclareLost(int) override {}
    int RegionCount(int, int) override { return stage.rig.record->roi_count[0]; }
    bool RegionOk(int, int, int region) override { return stage.rig.slot->roi_ok[0][region]; }
    int OutputPoint(int, int, int) override { return 0; }
    void AddRegionNg(int, int, int) override {}
    void ResetResults(int camera, int) override { ok[camera] = true; }
    void ClearAlarmHandled(int, int) override {}
    bool RetrainNeeded(int, int) override { return false; }
    void ClearRetrainNeeded(int, int) override {}
    void SaveReTrainImage(int, int) override {}
    void SaveOriginal(int, int, int) override {}
    void PushNgFrame(int, int) override {}
    void StartNgBlink(int) override {}
    void SaveFailImage(int, int, int) override {}
    void UpdateFailImage(int, int, int) override {}
    void CameraChangeTrig(int) override {}
    void Retrain(int, int) override {}
    void Repaint(int) override {}
    void RepaintArea(int, const QRect&) override {}

private:
    JudgedStage& stage;
    bool ok[8] = {true, true, true, true, true, true, true, true};
};

class Timers : public CycleTimers {
public:
    void Start(int, int) override {}
    void Stop(int) override {}
    bool IsActive(int) override { return false; }
};

class Sinks : public CycleSinks {
public:
    void Record(const QString&) override {}
    void CycleTime(const QDateTime&, double) override {}
    void Statistics(int, bool, int, int) override {}
    void CountWrite() override {}
    void RaiseSaveFlag(int, int, int) override {}
    void Led(int, bool) override {}
    void Backlight(bool) override {}
};

class Network : public CycleNetwork {
public:
    bool LinkOpen() override { return false; }
    bool ClientAlive() override { return false; }
    void SendStatisticsOnce(bool, int) override {}
    void SendSaveNgVideo(int, int) override {}
    void SendTelInfo(int, int) override {}
    void AddStatisticsItem(int, int, int) override {}
    void SendStatistics() override {}
    void AddNgTimes(qint64) override {}
    void SendCancel() override {}
};

class Screen : public CycleScreen {
public:
    void Repaint() override {}
    bool SettingsVisible() override { return false; }
    bool ContinuousNgBoxVisible() override { return false; }
    void ShowContinuousNgBox() override {}
    void ShowWarning(const QString&) override {}
    void HideWarning() override {}
    void SetSkipButtonText(const QString&) override {}
    void SetStartStopButtonText(const QString&) override {}
    void ShowAlarm() override {}
    void ReDetect() override {}
    void CloseAlarm() override {}
    void SaveEditsAndShowNormal() override {}
    void CheckArea() override {}
};

// arg 0: clean frame (OK cycle), 1: frame with a defect (alarm stop).
void BM_CycleReaction(benchmark::State& state)
{
    const bool defect = state.range(0) != 0;
    FillLanStr();
    JudgedStage stage(1280, 50, 0, true);
    stage.rig.SetFrame(defect ? stage.DefectFrame() : stage.CleanFrame());
    stage.rig.Judge(0);
    int ng = 0;
    for (int r = 0; r < 20; ++r)
        ng += stage.rig.slot->roi_ok[0][r] ? 0 : 1;
    state.counters["regions_ng"] = ng;
    WizardPara para;  // standard function, product detection off: the mould stage on input 0
    ModeStages stages;
    SetupStagesBySystemFunction(para, stages);
    const int savedDNum = gDNum;
    gDNum = stages.dNum;
    Board board;
    Cameras cameras(stage);
    Timers timers;
    Sinks sinks;
    Network network;
    Screen screen;
    DetectionCycle::Seams seams{&board, &cameras, &timers, &sinks, &network, &screen, {}};
    std::vector<double> ms;
    int expected = 0;
    for (auto _ : state) {
        CycleState cycleState;
        SetStartValues(cycleState, para, gDNum, 8, 1280, 1024, 1280, 1024, QDateTime::currentDateTime());
        DetectionCycle cycle(cycleState, para, seams);
        bool edge[8] = {true};
        bool newFrame[8] = {};
        const auto t0 = std::chrono::steady_clock::now();
        cycle.Pass(edge, newFrame);
        board.FlashOut();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // NG: clamping and the alarm on; OK: clamping allowed.
        expected += defect ? (board.published[0] && board.published[2]) : !board.published[0];
    }
    gDNum = savedDNum;
    Report(state, ms);
    state.counters["expected_outputs"] = double(expected) / double(ms.size());
}

BENCHMARK(BM_CycleReaction)->Arg(0)->Arg(1)->ArgName("defect")->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
