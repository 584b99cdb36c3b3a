/*
 * Runs the cycle against a simulated I/O board held in memory. The constructor redirects the I/O
 * globals to the rig and hooks publishing, so that a published word goes straight through the port
 * to the board. Before each polling pass, LinkPass hands the rig's inputs to the board and runs
 * one link exchange. After either step NoteWord records the word the board then holds, which gives
 * tests the history they compare. Saved puts the globals back at the end.
 */
#include "support/boardcyclerig.h"

#include <QMutex>

#include <algorithm>

#include "core/controlport.h"
#include "core/globals.h"
#include "core/ioframes.h"
#include "core/iolinkglobals.h"
#include "core/iolinkpass.h"
#include "core/wizardpara.h"
#include "cycle/cycleadapters.h"
#include "uikit/continuousngclose.h"

// Takes at most max bytes from the front of the queue: with 5 waiting and max 3, it returns 3 and
// leaves 2. It returns 0 when no answer waits.
int SimBoardPort::read(unsigned char* data, int max)
{
    const int n = std::min(max, int(incoming.size()));
    std::copy_n(incoming.constData(), n, data);
    incoming.remove(0, n);
    return n;
}

int SimBoardPort::write(const unsigned char* data, int len)
{
    // The full length is still reported, so the loss shows only in the missing answers.
    if (unplugged)
        return len;  // the bytes go nowhere
    const std::vector<unsigned char> reply = board.Receive(data, len);
    incoming.append(reinterpret_cast<const char*>(reply.data()), int(reply.size()));
    return len;
}

// The member initialisers copy the globals, so this must be constructed before the rig changes
// them. The mutex lives here too; the destructor body points pMutexIO elsewhere before that member
// is destroyed.
struct BoardCycleRig::Saved {
    QMutex* mutexIO = pMutexIO;
    WizardPara* para = gpWPara;
    ControlPort* control = gpControlIO;
    int dataIn = gDataIn;
    int rose = gDataInRose;
    int fell = gDataInFell;
    PublishTrace trace;
    int dataOut = gDataOut;
    int lostCom = gisLostCom.load();
    QMutex mutex;
    ~Saved()
    {
        pMutexIO = mutexIO;
        gpWPara = para;
        gpControlIO = control;
        gDataIn = dataIn;
        gDataInRose = rose;
        gDataInFell = fell;
        SetPublishTrace(trace);
        gDataOut = dataOut;
        gisLostCom = lostCom;
    }
};

BoardCycleRig::BoardCycleRig() : saved(std::make_unique<Saved>())
{
    pMutexIO = &saved->mutex;
    gpWPara = &para;
    gDataIn = gDataOut = 0;
    gDataInRose = gDataInFell = 0;
    // Every word published may reach the board before the next polling pass: the I/O
    // thread runs when it will. Here it sends each one at once.
    saved->trace = SetPublishTrace([this](int word) {
        // The port answers within the write, so the board's word can be read back on the next
        // line.
        SendRequest(port, CmdSetOutputs, word);
        NoteWord(BoardWord());
    });
    gisLostCom = 0;
    link = std::make_unique<IOLinkPass>(port, [this](const QString& line) { sinks.Record(line); });
    control = std::make_unique<ControlPort>(nullptr);
    controlIO = std::make_unique<ControlPortIO>(control.get());
    // As in the main window: whoever publishes, what a lost device forbids stays.
    control->SetFlashGuard([this] {
        if (cycle)
            cycle->GuardOutputs();
    });
    words = {BoardWord()};
    wordTimes = {0};
    cycleIO = controlIO.get();
    beforePass = [this] { LinkPass(); };
    inputEdge = [this](int i) { return control->IOInTrigger(i); };
    dropKeptEdges = [this] { return control->IODropKeptEdges(); };
    Configure();
}

BoardCycleRig::~BoardCycleRig()
{
    // The guard goes first because it looks at cycle. The cycle belongs to the base class and
    // would otherwise outlive the adapter that cycleIO points to.
    control->SetFlashGuard({});
    cycle.reset();
}

bool BoardCycleRig::LinkLost() const
{
    return gisLostCom.load() != 0;
}

void BoardCycleRig::LinkPass()
{
    int word = 0;
    // Input i becomes bit i: inputs 0 and 3 alone give 9.
    for (int i = 0; i < 8; ++i)
        word |= io.in[i] ? 1 << i : 0;
    bool quit = false;
    port.board.Command("in " + WordText(word), &quit);
    link->RunPass();
    NoteWord(BoardWord());
}

void BoardCycleRig::NoteWord(int word)
{
    // Only changes are kept: 0, 4, 4, 0 is recorded as 0, 4, 0. Both lists grow together, so an
    // index fits either.
    if (!words.isEmpty() && words.last() == word)
        return;
    words << word;
    wordTimes << Now();
}

void BoardCycleRig::FreezeWithLink(qint64 ms, const std::function<void(qint64)>& during)
{
    // Whole steps of 3 ms are run: 10 ms gives passes at t = 0, 3, 6 and 9.
    for (qint64 t = 0; t < ms; t += 3) {
        if (during)
            during(t);
        Freeze(3);
        LinkPass();
    }
}

void BoardCycleRig::CloseContinuousNgBox()
{
    screen.continuousNgBox = false;
    ContinuousNgBoxClosed(control.get(), &para, state.displayState);
}
