// The main window's run-control slots: the button bar's buttons and the calls of the
// cycle and the region editor, handed to RunControl and the cycle.
#include "cycle/darorodava.h"
#include "cycle/detectioncycle.h"
#include "cycle/runcontrol.h"

void DaRoRodava::ResetRun(int camera)
{
    cycle->ResetRun(camera);
}

void DaRoRodava::StartDetect()
{
    cycle->StartDetect();
}

void DaRoRodava::StopDetect()
{
    cycle->StopDetect();
}

void DaRoRodava::SetStopDetect()
{
    cycle->SetStopDetect();
}

void DaRoRodava::CheckArea(bool)
{
    run_control->CheckArea();
}

void DaRoRodava::BackTrain()
{
    run_control->BackTrain();
}

void DaRoRodava::SlotStartStop()
{
    run_control->SlotStartStop();
}

void DaRoRodava::SlotReTrain()
{
    run_control->SlotReTrain();
}

void DaRoRodava::SlotStartSkipDetect()
{
    run_control->SlotStartSkipDetect();
}

void DaRoRodava::CameraChangeTrig()
{
    run_control->CameraChangeTrig();
}

void DaRoRodava::SlotManualTrig(int stage)
{
    run_control->SlotManualTrig(stage);
}

void DaRoRodava::SlotManualTrig0()
{
    SlotManualTrig(0);
}

void DaRoRodava::SlotManualTrig1()
{
    SlotManualTrig(1);
}

void DaRoRodava::SlotMuliManualTrig()
{
    SlotManualTrig(index_button ? index_button->CurChooseTrig() : 0);
}

void DaRoRodava::SlotAdjustArea()
{
}
