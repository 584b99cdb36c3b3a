#pragma once

#include <QString>

#include <functional>

class Edit;
class QWidget;

// What the interface kit reads and writes of the main window, through the window link
// the main window fills (login level, display state, screen-off timer, the operation
// record, FLushAll); without a main window (tests, the gallery) the link keeps the
// state and the actions go to replaceable hooks. The focused edit is kept here.
namespace KitWindow {

// The edit the keypads type into.
Edit* CurEdit();
void SetCurEdit(Edit* edit);

// The login level of the password box: 0 nobody, 1 primary, 2 advanced.
int LoginLevel();
void SetLoginLevel(int level);

// The main window's display_state (2: alarm display); 0 without a main window.
int DisplayState();

// Restarts the screen-off timer with location_level seconds (nothing when 0).
void RestartScreenTimer();

// Appends a line to the operation record.
void Record(const QString& text);
// Closes the databases before a power-off or reboot.
void FlushAll();
// Whether a camera is lost (gisLost of the camera slots).
bool CameraLost();

// Waits before a power-off or reboot (tests pass through at once).
void Pause(int ms);

// The main window, or null.
QWidget* Window();

using RecordHook = std::function<void(const QString&)>;
using ActionHook = std::function<void()>;
using FlagHook = std::function<bool()>;
using IntHook = std::function<int()>;
// Install a hook; an empty function restores the default. Each returns the previous one.
RecordHook SetRecordHook(RecordHook hook);
ActionHook SetFlushHook(ActionHook hook);
FlagHook SetCameraLostHook(FlagHook hook);
IntHook SetDisplayStateHook(IntHook hook);
using PauseHook = std::function<void(int ms)>;
PauseHook SetPauseHook(PauseHook hook);

}  // namespace KitWindow
