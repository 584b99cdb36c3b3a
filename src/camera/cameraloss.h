#pragma once

#include <functional>

#include <QString>

// A camera that stops delivering, or that its library reports as gone, makes the whole
// camera set lost: every camera is stopped and closed, the clamp is held by output 0,
// the operator is told, and the main loop keeps re-enumerating until every camera opens
// again. GUI thread only; the library callbacks only raise the main window's
// camera_disconnected flag.

// Decides whether the set is lost (camera: the slot that gave the evidence) and, if so,
// handles the loss.
void CameraCheck(int camera);

// Handles the loss of the set with camera as the one that went missing, without asking
// its library first: a camera that delivered no frame when one was due is the evidence.
// Nothing when the set is lost already (a loss is recorded once).
void CameraLost(int camera);

// Called by the main loop while the set is lost.
void CameraRestart();

// clear = 0: binds the open cameras' serials to their slots in SN.db; otherwise clears
// every binding.
void SaveSN(int clear);

// The operator boxes of a loss (the lost-camera, warning and reconnect boxes); tests put
// a hook in their place.
namespace CameraLossSeams {
enum class Box { LostCamera, Warn, Reconnect };
// show: true to show the box with text (empty: its own text), false to hide it.
using BoxHook = std::function<void(Box box, bool show, const QString& text)>;
BoxHook SetBoxHook(BoxHook hook);
void ShowBox(Box box, bool show, const QString& text = QString());
}  // namespace CameraLossSeams
