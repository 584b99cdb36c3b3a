#pragma once

#include "settings/systemactions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Every call of the actions in one list, host commands pulled from the sandbox's log
// in between, so the order of questions, records and commands is checked as one.
class ScriptedSeam : public SystemActionSeam {
public:
    QStringList seen;
    QList<bool> answers;  // the questions' answers, in order; "no" when run out
    QString disk = QStringLiteral("/mnt");
    QString updateFile;
    int points = -1;
    bool timeAccepted = true;
    bool clockSet = true;
    int lan = 0;
    int cameras = 2;
    int stages = 2;
    int logLines = 0;

    // Only what this seam's action logs: earlier lines of the log are skipped.
    ScriptedSeam()
    {
        Pull();
        seen.clear();
    }

    // Takes the host commands logged since the last call into the sequence.
    void Pull();
    void Saw(const QString& what) { Pull(); seen << what; }
    QStringList Sequence() { Pull(); return seen; }

    bool Ask(const QString& text) override
    {
        Saw("ask " + text);
        return !answers.isEmpty() && answers.takeFirst();
    }
    void Tell(const QString& text) override { Saw("tell " + text); }
    void Record(const QString& text) override { Saw("record " + text); }
    bool confirmed = true;  // the confirm step's answer
    bool ConfirmSettings() override
    {
        Saw(confirmed ? "confirm" : "confirm refused");
        return confirmed;
    }
    bool ConfirmRefused() const override { return !confirmed; }
    bool StoreSettings() override { Saw("store"); return true; }
    void StopWTD() override { Saw("StopWTD"); }
    void FLushAll() override { Saw("FLushAll"); }
    void Wait(int ms) override { Saw("wait " + QString::number(ms)); }
    QString FindAU() override { Saw("FindAU"); return disk; }
    QString ChooseUpdateFile() override { Saw("choose file"); return updateFile; }
    int ChooseCalibrationPoints() override { Saw("choose points"); return points; }
    bool ChooseDateTime() override { Saw("choose time"); return timeAccepted; }
    bool SetClock() override { Saw("set clock"); return clockSet; }
    int Language() const override { return lan; }
    void SetLanguage(int l) override { Saw("language " + QString::number(l)); lan = l; }
    void Exit(int code) override { Saw("exit " + QString::number(code)); }
    int CameraCount() const override { return cameras; }
    int StageCount() const override { return stages; }
};

// Writes a file whole, making its folder; fails the test when it cannot.
void Write(const QString& path, const QByteArray& bytes);
// A file's bytes, or "<missing>".
QByteArray Read(const QString& path);

// A fixed clock for one test, the system clock back afterwards even when a check fails.
struct ScopedAppClock {
    explicit ScopedAppClock(QDateTime when);
    ~ScopedAppClock();
};

// No test may have run a command that acts on the machine: each one is only logged.
void CheckNothingRan();
