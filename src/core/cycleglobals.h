#pragma once

// Start-time copies of settings and counters owned by the detection cycle.
extern int gTempNum;        // templates kept per stage
extern int gPicNumNG;       // NG images kept
extern int gPicNumOK;       // OK images kept
extern int gisCOM;          // serial port number of the I/O board
extern int gisColor;        // colour processing on
extern int gisGrayHue;      // colour frames reduced to grey instead of hue
extern int gisCut;          // centred crop of the sensor image
extern int gisUseStatistics;
extern int gImageLen;       // grey frame size in bytes
extern int gColorLen;       // frame size in bytes as processed (4 per pixel in colour)
extern int gAllNum[8];      // detections per camera
extern int gFailNum[8];     // NG results per camera
extern int gContinuousNg[8];
extern bool gisTempAlarm;
extern int gFromTrain;
extern bool gisReTrain;
extern bool gisReShape;
extern int gDrawHint;

// Result-image slots: per camera, stage and kind (0 NG, 1 OK) one rendered image of
// gImageLen x 4 bytes and its pending flag, both under pMutexSaveFail. The main window
// allocates the images of the opened cameras before the saver thread starts.
extern unsigned char* gpFailImage[8][8][2];
extern bool gisSaveFail[8][8][2];
// Image source of the region editor: -1 outside it, 0 template, 1 live image, 2 recent
// NG, 3 OK record, 4 NG record.
extern int gSource;
