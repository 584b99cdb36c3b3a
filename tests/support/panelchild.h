#pragma once

#include <QSize>
#include <QString>

class QObject;

// Runs this test program again in a child process whose offscreen screen has the given
// size: the main window takes the panel's size from its screen, so each panel size needs
// a process of its own. The child is started with `argument` (the test's main runs its
// child part for it) in a fresh working directory, with kPanelChildVariable set so that a
// child whose screen is not the panel after all never starts another.
inline constexpr char kPanelChildVariable[] = "MOULD_TEST_PANEL_CHILD";
struct PanelChildRun {
    QString output;  // what the child printed, both channels
    bool passed = false;  // it ended normally with exit code 0
};
PanelChildRun RunAtPanelSize(QSize panel, const QString& argument);

// The child's own checks passed whole: no "fault: " line, a normal end, the summary line
// it prints last and the panel's screen size. False with what to show in *why.
bool ChildChecksPassed(const PanelChildRun& run, QSize panel, const QString& summary, QString* why);

// The main of a test program with a child part: the child for childArgument, the tests
// of `test` otherwise.
int PanelChildMain(int argc, char** argv, const char* childArgument, int (*child)(int argc, char** argv),
                   QObject& test);
