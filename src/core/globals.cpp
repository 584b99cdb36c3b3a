/*
 * Defines the process-wide pointers and flags with their values before start-up: the pointers,
 * mutexes included, are null and must not be used until they are assigned.
 */
#include "core/globals.h"

int gfLED = -1;
GLog* gGlog = nullptr;
QMutex* pMutexIO = nullptr;
QMutex* pMutexSaveFail = nullptr;
QMutex* pMutex[8] = {};
bool isImageFill[8] = {};
bool gisRunWTD = false;

QPixmap* gpPixmapBG = nullptr;
QPixmap* gpPixmapTitle = nullptr;
QPixmap* gpPixmapLine = nullptr;
QPixmap* gpPixmapEdit = nullptr;
QPixmap* gpPixmapSlideru = nullptr;
QPixmap* gpPixmapSliderd = nullptr;
QPixmap* gpPixmapSlidert = nullptr;
QPixmap* gpPixmapButton[2] = {};
QPixmap* gpPixmapOUT[2] = {};
QPixmap* gpPixmapMove[7] = {};

CNT_Net* gpNet = nullptr;
