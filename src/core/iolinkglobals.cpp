/*
 * Defines the words shared by the two threads, all zero at start.
 */
#include "core/iolinkglobals.h"

int gDataIn = 0;
int gDataInRose = 0;
int gDataInFell = 0;
int gDataOut = 0;
std::atomic<int> gisLostCom{0};
int gFTemp[16] = {};
