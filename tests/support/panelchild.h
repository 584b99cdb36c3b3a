#pragma once

#include <QSize>
#include <QString>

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
