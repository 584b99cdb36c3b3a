#pragma once

#include <QString>

class SettingsEffects;
class TuningCameras;

// What the settings screen needs of the main window. The main window provides it; the
// tests and the picture tool give their own.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // The advanced login level, asking for the password when needed.
    virtual bool CheckRoot() = 0;
    // Shows one camera full screen (shownCamera = camera, ChangeCammer).
    virtual void ShowCamera(int camera) = 0;
    // The capture switch: raw frames saved at every judgement.
    virtual int SaveOriginals() const = 0;
    virtual void SetSaveOriginals(int on) = 0;
    virtual void RepaintWindow() = 0;
    virtual TuningCameras& Cameras() = 0;
    // Cameras opened (the views the camera page can tune).
    virtual int CameraCount() const = 0;
    // Appends a line to the operation record.
    virtual void Record(const QString& text) = 0;
    // What a confirmed change re-applies, and the screen's actions on the window.
    virtual SettingsEffects& Effects() = 0;
};
