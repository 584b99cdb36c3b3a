#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

#include "core/ioport.h"
#include "support/cyclerig.h"
#include "simboard.h"

class ControlPort;
class ControlPortIO;
class IOLinkPass;
class QMutex;
class WizardPara;

// The simulated I/O board behind a port in memory: what the link writes reaches the
// board at once and its answers wait to be read. Unplugged, nothing reaches it and
// nothing comes back.
class SimBoardPort : public IOPort {
public:
    int bytesAvailable() override { return int(incoming.size()); }
    int read(unsigned char* data, int max) override;
    int write(const unsigned char* data, int len) override;
    bool reopen() override { return !unplugged; }

    SimBoard board;
    QByteArray incoming;
    bool unplugged = false;
};

// The cycle over the real machine I/O words: ControlPort, the cycle's own adapter of it,
// and one pass of the board link before each polling pass, against the simulated board.
// Inputs set on the rig are the board's inputs; the word the board holds is read back
// from it. Globals of the link are put back on destruction.
class BoardCycleRig : public CycleRig {
public:
    BoardCycleRig();
    ~BoardCycleRig();

    // The output word the board holds.
    int BoardWord() const { return port.board.Outputs(); }
    // Every word the board held since the last ForgetWords (the one it held then first).
    const QList<int>& BoardWords() const { return words; }
    void ForgetWords() { words = {BoardWord()}; }
    // The operator closes the continuous-NG box.
    void CloseContinuousNgBox();
    // Unplugs the board (true) or plugs it back (false).
    void Unplug(bool unplugged) { port.unplugged = unplugged; }
    // The link counts the board as lost.
    bool LinkLost() const;

private:
    void LinkPass();

    SimBoardPort port;
    QList<int> words;
    std::unique_ptr<IOLinkPass> link;
    std::unique_ptr<ControlPort> control;
    std::unique_ptr<ControlPortIO> controlIO;
    struct Saved;
    std::unique_ptr<Saved> saved;
};
