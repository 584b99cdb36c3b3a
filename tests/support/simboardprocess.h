#pragma once

#include "support/lineprocess.h"

#include <QString>

// The simulated I/O board (tools/iosim) as a child process on a pseudo-terminal,
// linked at a device path of the working directory's sandbox (e.g. "/dev/ttyS0").
class SimBoardProcess {
public:
    // Starts the board and waits until it listens; false when it did not come up.
    bool Start(const QString& linkPath);
    // Sends one line command ("in 0x001", "silent", ...).
    void Send(const QString& command) { board.Send(command); }
    // Waits for the next line starting with prefix (lines before it are dropped);
    // returns it, or an empty string after timeoutMs.
    QString WaitForLine(const QString& prefix, int timeoutMs) { return board.WaitForLine(prefix, timeoutMs); }
    // Ends the board with "quit"; true when it ended by itself.
    bool Stop() { return board.Stop(); }

    QString ptyPath() const { return pty; }
    QString linkPath() const { return link; }

private:
    LineProcess board;
    QString pty;
    QString link;
};

// The simulated board's output words and poll count as the program under test makes
// them, read as they come.
struct BoardWords {
    SimBoardProcess& board;
    int held = -1;  // the output word last seen (outputs 0..3)
    int waitMs = LineProcess::kEventWaitMs;  // bounds a failing run only

    // Waits until the board holds word; false after the wait.
    bool Reaches(int word);
    // The requests the board has answered so far (the program polls it every 5 ms from
    // its own thread); -1 when the board did not say.
    qint64 Polls();
    // The input word stays as it is for n more polls of the program.
    bool Hold(int n);
};
