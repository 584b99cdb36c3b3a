#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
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
    // Every word the board held since the last ForgetWords (the one it held then first),
    // and when it got each.
    const QList<int>& BoardWords() const { return words; }
    const QList<qint64>& BoardWordTimes() const { return wordTimes; }
    void ForgetWords()
    {
        words = {BoardWord()};
        wordTimes = {Now()};
    }
    // The GUI thread is busy for ms while the I/O thread goes on polling the board every
    // 3 ms (what the inputs do meanwhile is set by during, called before each poll with
    // the time since the start of the freeze).
    void FreezeWithLink(qint64 ms, const std::function<void(qint64)>& during = {});
    // The operator closes the continuous-NG box.
    void CloseContinuousNgBox();
    // Unplugs the board (true) or plugs it back (false).
    void Unplug(bool unplugged) { port.unplugged = unplugged; }
    // The link counts the board as lost.
    bool LinkLost() const;

private:
    void LinkPass();

    void NoteWord(int word);

    SimBoardPort port;
    QList<int> words;
    QList<qint64> wordTimes;
    std::unique_ptr<IOLinkPass> link;
    std::unique_ptr<ControlPort> control;
    std::unique_ptr<ControlPortIO> controlIO;
    struct Saved;
    std::unique_ptr<Saved> saved;
};
