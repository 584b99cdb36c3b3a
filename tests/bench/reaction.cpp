// Reaction time of the real program: from the simulated board raising the cycle input
// to the window publishing the interlock outputs of the judged mould stage, and to the
// board holding them. Eight simulated cameras at 1280 x 1024 with 20 regions each (the
// grid mould of the judging benchmark, shifts corrected within 50 px), stage delay 0,
// the board on its pseudo-terminal with the I/O link's own pass. A frame with a foreign
// object in every camera's first region gives the alarm stop (clamp and alarm outputs);
// the clean frame gives the OK cycle (clamping allowed again). Each alarm is ended by
// the safety door's re-detection on the clean frame before the next cycle. The cycle
// start's own publication (clamping forbidden, before any camera is judged) splits the
// time into the way in (board, I/O link, polling pass) and the judging.
//
// The judging trace splits it further: when the cameras were handed out, how long the
// last one waited for a thread, and each camera's judging against the processor time it
// took; a judging far longer than its processor time waited for a core.
//
// With a stage delay (second argument, in 0.1 s) the cycle's judging moment is the end of
// the delay, and the figure that counts is from there to the published decision: the
// judging waits for a frame taken at or after that moment (at most one frame period at
// the cameras' 25 fps).
//
// Run by hand: build/tests/bench_reaction [cycles] [delay]   (default 200 of each kind, 0);
// under taskset -c N the cameras are judged one after the other on that core. On a
// machine busy with other work, chrt -f 20 build/tests/bench_reaction gives the program
// the cores first, as it has them on the panel.

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "camera/cameraglobals.h"
#include "camera/cammerwidget.h"
#include "core/controlport.h"
#include "core/iolinkglobals.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "cycle/darorodava.h"
#include "cycle/pollingloop.h"
#include "cycle/windowadapters.h"
#include "support/benchstats.h"
#include "support/camerarig.h"
#include "support/cycleinstall.h"
#include "support/simboardprocess.h"
#include "vision/cameraslotdata.h"
#include "vision/imageglobals.h"

namespace {

constexpr int kCameras = 8;

bool Until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Published {
    qint64 ns;
    int word;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int delayTenths = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, 100) : 0;

    const GridMould mould(cv::Size(1280, 1024), true);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    SimBoardProcess board;
    bool ready = false;
    CameraRig rig(
        CycleInstall::Cameras(mould, kCameras), [delayTenths](WizardPara& p) { CycleInstall::Settings(p, delayTenths); }, 25,
        [&](const QString& dir) {
            ready = CycleInstall::Write(dir, mould, kCameras, screen) && board.Start(QStringLiteral("/dev/ttyS0"));
        });
    DaRoRodava& w = *rig.window;
    if (!ready || numCamera != kCameras) {
        std::fprintf(stderr, "set-up failed: %d cameras opened\n", numCamera);
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    // The judging trace counts on the steady clock; this is where the benchmark's own
    // clock stood at its start.
    const qint64 steadyAtStart =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::vector<Published> published;
    SetPublishTrace([&](int word) { published.push_back({clock.nsecsElapsed(), word}); });
    std::vector<StageJudgingTrace> judged;  // the stages judged in the current cycle
    SetJudgingTrace([&](const StageJudgingTrace& t) { judged.push_back(t); });
    QList<int> boardWords;
    qint64 boardSeenNs = 0;
    auto readBoard = [&] {
        for (;;) {
            const QString line = board.WaitForLine(QStringLiteral("out "), 0);
            if (line.isEmpty())
                return;
            boardWords << (line.mid(4).toInt(nullptr, 16) & 0xF);  // the interlock outputs
            boardSeenNs = clock.nsecsElapsed();
        }
    };
    const cv::Point object(1280 / 5 / 2, 1024 / 4 / 2);
    auto framesShow = [&](const cv::Mat& frame) {
        for (int c = 0; c < kCameras; ++c)
            if (w.camera_widget[c]->slot_data->new_frame[size_t(object.y) * gImageW + object.x] !=
                frame.at<unsigned char>(object))
                return false;
        return true;
    };
    auto passes = [&] { return w.Polling()->passes; };
    // The input back low, and seen low by the window.
    auto inputLow = [&] {
        board.Send(QStringLiteral("in 0x000"));
        const long from = passes();
        return Until([&] { return (gDataIn & 3) == 0 && passes() > from + 3; }, 5000);
    };
    auto show = [&](int image, const cv::Mat& frame) {
        rig.sim->Command(QStringLiteral("show all %1").arg(image));
        return Until([&] { return framesShow(frame); }, 5000);
    };
    if (!Until([&] { return passes() > 20; }, 5000) || !show(1, mould.clean) || !inputLow()) {
        std::fprintf(stderr, "the window did not come up\n");
        return 1;
    }

    std::vector<double> okPublish, okBoard, ngPublish, ngBoard, edgeSeen, okAfterDelay, ngAfterDelay;
    // Where a cycle's time goes: input edge to the cameras handed out, the last camera
    // starting, the whole stage's judging, the slowest camera's judging and processor
    // time, and the decision after the judging.
    std::vector<double> toJudging, handOut, judging, slowestWall, okCpu, defectCpu, afterJudging;
    int failures = 0;
    // One cycle; true when its decision was published. NG cycles end with the alarm.
    auto cycle = [&](bool defect) {
        published.clear();
        judged.clear();
        boardWords.clear();
        readBoard();
        boardWords.clear();
        const qint64 t0 = clock.nsecsElapsed();
        board.Send(QStringLiteral("in 0x001"));
        qint64 decided = -1;
        auto decision = [&] {
            bool forbidden = false;
            for (const Published& p : published) {
                forbidden = forbidden || (p.word & 1);  // published words are physical levels too
                if (defect ? (p.word & 5) == 5 : (forbidden && !(p.word & 1))) {
                    decided = p.ns;
                    return true;
                }
            }
            return false;
        };
        if (!Until(decision, 10000))
            return false;
        const int want = defect ? 0x005 : 0x000;
        const bool seen = Until(
            [&] {
                readBoard();
                return !boardWords.isEmpty() && boardWords.last() == want;
            },
            defect ? 5000 : 200);
        (defect ? ngPublish : okPublish).push_back((decided - t0) / 1e6);
        if (!judged.empty()) {
            const StageJudgingTrace& j = judged.front();
            const auto ms = [&](qint64 steadyNs) { return (steadyNs - steadyAtStart - t0) / 1e6; };
            toJudging.push_back(ms(j.startNs));
            handOut.push_back((j.lastStartNs - j.startNs) / 1e6);
            judging.push_back((j.endNs - j.startNs) / 1e6);
            slowestWall.push_back(j.slowestWallNs / 1e6);
            (defect ? defectCpu : okCpu).push_back(j.slowestCpuNs / 1e6);
            afterJudging.push_back((decided - t0) / 1e6 - ms(j.endNs));
        }
        // The cycle start publishes the forbidden clamp before any camera is judged; the
        // delay counts from there.
        for (const Published& p : published)
            if (p.word & 1) {
                edgeSeen.push_back((p.ns - t0) / 1e6);
                (defect ? ngAfterDelay : okAfterDelay).push_back((decided - p.ns) / 1e6 - delayTenths * 100.0);
                break;
            }
        // An OK cycle that the board saw as one word (forbid and allow between two of
        // its passes) has no board time.
        if (seen && boardWords.size() >= (defect ? 1 : 2))
            (defect ? ngBoard : okBoard).push_back((boardSeenNs - t0) / 1e6);
        return true;
    };

    for (int i = 0; i < cycles; ++i) {
        bool ok = cycle(false) && inputLow();
        ok = ok && show(2, mould.defect) && cycle(true) && inputLow();
        // The door's re-detection on the clean frame ends the alarm.
        ok = ok && show(1, mould.clean);
        if (ok) {
            board.Send(QStringLiteral("in 0x002"));
            ok = Until([&] { return w.state.displayState != 2; }, 5000) && inputLow();
        }
        if (!ok && ++failures > 5) {
            std::fprintf(stderr, "cycles stopped after %d failures\n", failures);
            break;
        }
    }
    SetPublishTrace({});
    SetJudgingTrace({});

    std::printf("reaction of the real program, %d cameras 1280x1024 x 20 regions at 25 fps, stage delay %.1f s, "
                "%d thread(s) for judging\n",
                kCameras, delayTenths / 10.0, QThread::idealThreadCount());
    auto line = [](const char* what, const std::vector<double>& ms) {
        std::printf("  %-52s n=%3zu  median %6.1f ms  p99 %6.1f ms  max %6.1f ms\n", what, ms.size(),
                    Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
    };
    line("input edge -> cycle start published (clamp forbidden)", edgeSeen);
    line("OK cycle: input edge -> allow published", okPublish);
    line("OK cycle: input edge -> board holds allow", okBoard);
    line("defect cycle: input edge -> clamp+alarm published", ngPublish);
    line("defect cycle: input edge -> board holds clamp+alarm", ngBoard);
    if (delayTenths > 0) {
        line("OK cycle: end of the delay -> allow published", okAfterDelay);
        line("defect cycle: end of the delay -> clamp+alarm published", ngAfterDelay);
    }
    std::printf("where the time of both kinds goes (load average %s)\n", LoadAverage().c_str());
    line("input edge -> cameras handed out for judging", toJudging);
    line("handed out -> last camera starts judging", handOut);
    line("judging of the stage, all cameras", judging);
    line("slowest camera's judging", slowestWall);
    line("slowest camera's processor time, OK frame", okCpu);
    line("slowest camera's processor time, defect frame", defectCpu);
    line("judged -> decision published", afterJudging);
    board.Stop();
    return failures ? 2 : 0;
}
