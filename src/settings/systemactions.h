#pragma once

#include <QString>

// What the system actions need of the screen and the main window: the questions and
// messages, the operation record, the confirm step, the watchdog, the databases, the
// removable disk and the dialogs that pick a file, a point count or a time. The
// settings screen provides it; the tests give their own.
class SystemActionSeam {
public:
    virtual ~SystemActionSeam() = default;

    // Asks a yes/no question; true for yes.
    virtual bool Ask(const QString& text) = 0;
    // Shows a message and waits for its button.
    virtual void Tell(const QString& text) = 0;
    virtual void Record(const QString& text) = 0;
    // The confirm step of the settings screen, then the record in force stored. False
    // when the confirm refused the edits (the screen stays open with them) or the
    // settings could not be stored (told): what was to follow must not go on.
    virtual bool ConfirmSettings() = 0;
    // Whether the last ConfirmSettings refused the edits, so that nothing was stored.
    virtual bool ConfirmRefused() const = 0;
    // Stores the record in force (with the language) once more; false when that failed.
    virtual bool StoreSettings() = 0;
    virtual void StopWTD() = 0;
    virtual void FLushAll() = 0;
    virtual void Wait(int ms) = 0;
    // Mounts the removable disk on "/mnt"; "/mnt" when that worked, else empty.
    virtual QString FindAU() = 0;
    // The update archive the operator picked below "/mnt"; empty when none.
    virtual QString ChooseUpdateFile() = 0;
    // The calibration dialog's combo index (0: 4, 1: 9, 2: 25 points); -1 when refused.
    virtual int ChooseCalibrationPoints() = 0;
    // The clock dialog, loaded with the time now; true when it was accepted.
    virtual bool ChooseDateTime() = 0;
    // Sets the system and hardware clocks to the dialog's time; a failure is already
    // told and recorded when this returns false.
    virtual bool SetClock() = 0;
    virtual int Language() const = 0;
    virtual void SetLanguage(int lan) = 0;
    // Ends the program (the watchdog flag cleared first).
    virtual void Exit(int code) = 0;
    // Cameras opened and stages per cycle in force.
    virtual int CameraCount() const = 0;
    virtual int StageCount() const = 0;
};

// The buttons of the settings screen that act on the whole panel: export, update,
// factory reset, touch calibration, clock, language, shut-down and exit. Every command
// goes through the host seam, so outside the panel nothing reboots, powers off, sets a
// clock or calibrates; files are copied with Qt and each copy is checked before the
// panel is told it worked.
class SystemActions {
public:
    explicit SystemActions(SystemActionSeam& seam) : seam(seam) {}

    void ExportData();
    void UpdateApp();
    void RestoreFactorySet();
    void Calibration();
    void ModifyTime();
    void ChangeLan(int lan);
    // How the shut-down ended: declined at its question, stopped by the confirm step, or
    // the machine told to reboot or power off.
    enum class ActionEnd { Declined, Stopped, Done };
    ActionEnd ShutDown();
    void Exit();

    // The pending update's name for an archive ("newupdate.tar.gz", ".tar.xz" or ".rar");
    // empty for any other file.
    static QString UpdateTarget(const QString& path);
    // Copies a file under a temporary name beside target and renames it into place once
    // whole; false (and nothing at target changed) otherwise.
    static bool CopyWhole(const QString& from, const QString& target);
    // Copies the program folder to folder, leaving out the sandbox; false when any copy
    // failed.
    static bool CopyProgramFolder(const QString& programFolder, const QString& folder);

private:
    // Asks entry 320 until a disk is found or the operator gives up; "/mnt" or empty.
    QString WaitForDisk();
    // The end of an ordered reboot: watchdog stopped, databases closed, a wait, reboot.
    void StopFlushReboot(int waitMs);

    SystemActionSeam& seam;
};
