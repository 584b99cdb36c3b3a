#pragma once

#include <functional>

class QDialog;

// Runs the program's modal boxes. Every caller runs a box through ExecDialog instead of
// calling exec() itself, so that a test, the gallery or an unattended caller can answer
// it without an event loop: with an answerer installed the box is shown without
// modality and the answerer acts on it (types, presses its buttons); a box still open
// afterwards is closed with the answerer's return value.
int ExecDialog(QDialog* box);

using DialogAnswerer = std::function<int(QDialog* box)>;
// Installs an answerer; an empty function brings back the modal exec(). Returns the
// previous one.
DialogAnswerer SetDialogAnswerer(DialogAnswerer answerer);
