#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QProcess;

// The one door to the host: every shell command and every absolute system path
// of the program goes through here.
//
// On the panel (environment MOULD_PANEL=1, set only by the panel's start script)
// commands run and paths are used as they are. Everywhere else the process is in a
// sandbox: commands that act on the machine (reboot, clock, mounts, network, the
// touch calibration, update scripts, the network client) are appended to a command
// log and not run, and /dev, /etc, /proc, /sys and /mnt are re-rooted below the
// sandbox folder of the working directory. File work on the working directory's own
// files (cp, mv, rm, mkdir) is done for real, through Qt file calls.
//
// Commands are a program and its arguments; nothing is ever pasted into a shell line.
namespace Host {

bool isPanel();

// Folder that stands for "/" outside the panel: <working directory>/sandbox.
QString sandboxRoot();

// The file that records the commands the sandbox did not run.
QString commandLogPath();

// Maps an absolute system path into the sandbox outside the panel; returns any other
// path unchanged.
QString systemPath(const QString& path);

// Where a vendor library is loaded from: on the panel the name itself (the loader's
// own search), outside it <sandbox>/lib/<name>, where the simulated devices stand in
// for the vendors' libraries. A name with a folder is refused (empty result).
QString libraryPath(const QString& soname);

// Runs a command and waits for it. Returns its exit code; a command the sandbox only
// logs returns 0, a command that could not be started returns -1.
int run(const QString& program, const QStringList& args = {});

// Starts a command in the background (what a trailing "&" did in a shell line).
bool startDetached(const QString& program, const QStringList& args = {});

// Runs a command that reports on the machine (ping) and hands back its standard output
// and exit code. True only when the command ran to its end within timeoutMs; a command
// the sandbox only logs, one that could not start, crashed or overran (it is killed)
// gives false and an empty output.
bool runForOutput(const QString& program, const QStringList& args, int timeoutMs, QByteArray* output,
                  int* exitCode = nullptr);

// Whether the program may put frames of its own on the machine's networks (GigE
// discovery broadcasts, camera address commands, ARP probes). Always on the panel;
// in the sandbox only after allowNetworkInOwnNamespace and only from a thread that is
// outside the network namespace the process started in. When refused, `what` (unless empty) goes
// to the command log as not run.
bool networkAllowed(const QString& what);

// For tests that made a network namespace of their own: lets networkAllowed pass for
// threads of this process that are in a namespace other than the one the process
// started in (and other than that of process 1). Returns false, allowing nothing,
// when the calling thread is not in such a namespace.
bool allowNetworkInOwnNamespace();

// Starts a command in the background as a child of parent, so that its starter can
// stop it and wait for it. Its output goes where the program's goes. Outside the panel
// the command is only logged and the result is null; null also when it cannot start.
QProcess* startChild(const QString& program, const QStringList& args, QObject* parent);

// The machine's host name. Outside the panel a name written to the sandbox's
// /etc/hostname stands for it; without one it is the name of the machine.
QString hostName();

}  // namespace Host
