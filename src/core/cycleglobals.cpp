/*
 * Gives the detection cycle's shared settings, counters and image slots their start values: image
 * pointers null, crop on, gSource outside the region editor.
 */
#include "core/cycleglobals.h"

int gTempNum = 0;
int gPicNumNG = 0;
int gPicNumOK = 0;
int gisCOM = 0;
int gisColor = 0;
int gisGrayHue = 0;
int gisCut = 1;
int gisUseStatistics = 0;
int gImageLen = 0;
int gColorLen = 0;
int gAllNum[8] = {};
int gFailNum[8] = {};
int gContinuousNg[8] = {};
bool gisTempAlarm = false;
int gFromTrain = 0;
bool gisReTrain = false;
bool gisReShape = false;
int gDrawHint = 0;
unsigned char* gpFailImage[8][8][2] = {};
bool gisSaveFail[8][8][2] = {};
int gSource = -1;
