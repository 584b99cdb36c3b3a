// Round trip through the machine I/O link and the simulated board on a
// pseudo-terminal, with the system's 5 ms pass:
//  - input: an input set on the board until IOInTrigger reports its edge,
//  - output: IOSetOut + IOFlashOut until the board holds the output.
// Reports the median and the 99th percentile of the samples in milliseconds.

#include "core/controlport.h"
#include "core/globals.h"
#include "core/ioport.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "support/benchstats.h"
#include "support/simboardprocess.h"
#include "support/workdir.h"

#include <QCoreApplication>
#include <QMutex>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
    WorkDir wd{false};
    SimBoardProcess board;
    ControlPort* io = nullptr;
    bool ok = false;

    Rig()
    {
        qunsetenv("MOULD_PANEL");
        pMutexIO = new QMutex;
        gpWPara = new WizardPara;
        gisCOM = 0;
        if (!wd.isValid() || !board.Start(QStringLiteral("/dev/ttyS0")))
            return;
        io = new ControlPort;  // the system's own link: ComInit and a 5 ms I/O thread
        ok = gpCom && gpCom->isOpen();
    }
    ~Rig() { delete io; }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

bool WaitForInput(ControlPort* io, bool level, std::chrono::milliseconds limit, bool edge)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        const bool hit = io->IOInTrigger(0);
        if (edge ? hit : io->IOState(0, 0) == level)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

void BM_InputEdgeToIOInTrigger(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulated board did not start");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        // Inputs change at any point of the pass, not just after one.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(337 * (samples.size() % 15)));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        rig.board.Send(QStringLiteral("in 0x001"));
        if (!WaitForInput(rig.io, true, std::chrono::seconds(2), true)) {
            state.SkipWithError("edge not seen");
            break;
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);

        state.PauseTiming();
        rig.board.Send(QStringLiteral("in 0x000"));
        WaitForInput(rig.io, false, std::chrono::seconds(2), false);
        state.ResumeTiming();
    }
    Report(state, samples);
}

void BM_IOFlashOutToBoard(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulated board did not start");
        return;
    }
    std::vector<double> samples;
    int on = 0;
    for (auto _ : state) {
        on = 1 - on;
        const QString expect = on ? QStringLiteral("out 0x001") : QStringLiteral("out 0x000");
        const auto t0 = Clock::now();
        rig.io->IOSetOut(0, on);
        rig.io->IOFlashOut();
        if (rig.board.WaitForLine(QStringLiteral("out "), 2000) != expect) {
            state.SkipWithError("board did not take the output");
            break;
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        samples.push_back(s * 1000.0);
        // Let the next change land at another point of the pass.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(700 + 337 * (samples.size() % 15)));
        state.ResumeTiming();
    }
    Report(state, samples);
}

BENCHMARK(BM_InputEdgeToIOInTrigger)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IOFlashOutToBoard)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
