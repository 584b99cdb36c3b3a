#pragma once

// Process-wide objects created by the start-up. None of them is ever deleted.

class QMutex;
class QPixmap;
class GLog;
class CNT_Net;

extern int gfLED;                 // descriptor of the panel device, negative when it did not open
extern GLog* gGlog;               // glog set-up
extern QMutex* pMutexIO;          // input and output words shared with the I/O thread
extern QMutex* pMutexSaveFail;    // pending NG-image slots
extern QMutex* pMutex[8];         // one per camera slot: capture buffer and isImageFill
extern bool isImageFill[8];       // a new frame waits in the slot's capture buffer
extern bool gisRunWTD;            // run flag; nothing reads it

extern QPixmap* gpPixmapBG;
extern QPixmap* gpPixmapTitle;
extern QPixmap* gpPixmapLine;
extern QPixmap* gpPixmapEdit;
extern QPixmap* gpPixmapSlideru;
extern QPixmap* gpPixmapSliderd;
extern QPixmap* gpPixmapSlidert;
extern QPixmap* gpPixmapButton[2];
extern QPixmap* gpPixmapOUT[2];
extern QPixmap* gpPixmapMove[7];

extern CNT_Net* gpNet;

