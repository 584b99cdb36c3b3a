#include "cycle/savefialimagethread.h"

SaveFialImageThread* gpSaveFialImageThread = nullptr;

SaveFialImageThread::~SaveFialImageThread()
{
    quit();
    wait();
    if (gpSaveFialImageThread == this)
        gpSaveFialImageThread = nullptr;
}
