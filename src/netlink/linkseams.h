#pragma once

#include <QImage>
#include <QString>

#include <functional>

class CammerSingleton;

// What the link's messages read of the main window and its camera views, and where
// the client's list answers go, reached through replaceable hooks: the link runs in
// tests and tools that have no main window.
namespace LinkSeams {

using IntHook = std::function<int()>;
using RecordHook = std::function<const CammerSingleton*(int camera)>;
using AnswerHook = std::function<void(int session, const QString& body)>;
using PictureHook = std::function<QImage()>;

// The main window's run state: 1 detecting, 2 resampling, 3 stopped; 1 without one.
int RunState();
// The result-image state of the first camera's first stage, which tells how an alarm
// was cleared; 0 (nothing pending) without a main window.
int FirstImageState();
// The active region record of a camera slot, the one its view and engine use; null
// while the slot has none.
const CammerSingleton* ActiveRegionRecord(int camera);
// The client's answer to a list request (14 product names, 17 reminders) for the
// network extras dialog; logged while there is none.
void Answer(int session, const QString& body);

// The whole main window as a picture, for the screen's shared-memory frame; null
// without a main window.
QImage ScreenPicture();

// Install a hook; an empty function restores the default. Return the previous one.
IntHook SetRunStateHook(IntHook hook);
IntHook SetFirstImageStateHook(IntHook hook);
RecordHook SetRegionRecordHook(RecordHook hook);
AnswerHook SetAnswerHook(AnswerHook hook);
PictureHook SetScreenPictureHook(PictureHook hook);

}  // namespace LinkSeams
