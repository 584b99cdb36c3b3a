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

// What a command that reports on the machine (ping, blkid, mount, ip route show) gave back.
struct Captured {
    // Ran to its end within the wait (outside the panel: answered by the sandbox).
    bool ran = false;
    // Its exit code when it ran; -1 otherwise.
    int exitCode = -1;
    // Standard output and standard error in one channel, at most the asked bound; what
    // came beyond it is read and dropped.
    QByteArray output;
    // More output came than the bound.
    bool truncated = false;
};

// Runs a command and gathers its merged output until it ends, for at most waitMs; one
// that overruns is ended (killed) and counts as not run, as does one that cannot start
// or crashes.
//
// Outside the panel nothing runs. A program for which the sandbox holds an answer file,
// sandbox/host-answers/<program> (blkid, ip, ifconfig, ping), answers with that file and exit
// code 0. "mount <device> /mnt" adds "<device> /mnt" to the sandbox's /proc/mounts when
// the blkid answer lists the device (else exit code 32), and "umount /mnt" takes the last
// such line out again (exit code 32 when there is none): one answer file inserts or pulls
// a disk, and the sandbox's /mnt is that disk. Every other command is logged, not run.
Captured capture(const QString& program, const QStringList& args, int waitMs, int maxBytes = 64 * 1024);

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
