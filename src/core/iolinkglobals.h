#pragma once

#include <atomic>

// The words exchanged between the I/O thread and the GUI thread. gDataIn and gDataOut
// are only touched under pMutexIO, each for a single copy.
extern int gDataIn;                 // last input word received, bits 0..9; 0 until the first reply
// Input bits that rose and fell in the words received since the GUI thread last took
// them: a pulse that came and went between two polling passes is still seen.
extern int gDataInRose;
extern int gDataInFell;
extern int gDataOut;                // output word wanted, bits 0..9
extern std::atomic<int> gisLostCom; // 1 while the board link counts as lost; written by the I/O thread only
extern int gFTemp[16];              // measurement values of the board; written by the I/O thread only
