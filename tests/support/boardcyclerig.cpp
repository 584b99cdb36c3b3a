#include "support/boardcyclerig.h"

#include <QMutex>

#include <algorithm>

#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/iolinkpass.h"
#include "core/wizardpara.h"
#include "cycle/cycleadapters.h"
#include "uikit/continuousngclose.h"

int SimBoardPort::read(unsigned char* data, int max)
{
    const int n = std::min(max, int(incoming.size()));
    std::copy_n(incoming.constData(), n, data);
    incoming.remove(0, n);
    return n;
}

int SimBoardPort::write(const unsigned char* data, int len)
{
    if (unplugged)
        return len;  // the bytes go nowhere
    const std::vector<unsigned char> reply = board.Receive(data, len);
    incoming.append(reinterpret_cast<const char*>(reply.data()), int(reply.size()));
    return len;
}

struct BoardCycleRig::Saved {
    QMutex* mutexIO = pMutexIO;
    WizardPara* para = gpWPara;
    ControlPort* control = gpControlIO;
    int dataIn = gDataIn;
    int dataOut = gDataOut;
    int lostCom = gisLostCom.load();
    QMutex mutex;
    ~Saved()
    {
        pMutexIO = mutexIO;
        gpWPara = para;
        gpControlIO = control;
        gDataIn = dataIn;
        gDataOut = dataOut;
        gisLostCom = lostCom;
    }
};

BoardCycleRig::BoardCycleRig() : saved(std::make_unique<Saved>())
{
    pMutexIO = &saved->mutex;
    gpWPara = &para;
    gDataIn = gDataOut = 0;
    gisLostCom = 0;
    link = std::make_unique<IOLinkPass>(port, [this](const QString& line) { sinks.Record(line); });
    control = std::make_unique<ControlPort>(nullptr);
    controlIO = std::make_unique<ControlPortIO>(control.get());
    // As in the main window: whoever publishes, what a lost device forbids stays.
    control->SetFlashGuard([this] {
        if (cycle)
            cycle->ApplyLossForbids();
    });
    words = {BoardWord()};
    cycleIO = controlIO.get();
    beforePass = [this] { LinkPass(); };
    inputEdge = [this](int i) { return control->IOInTrigger(i); };
    Configure();
}

BoardCycleRig::~BoardCycleRig()
{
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
    for (int i = 0; i < 8; ++i)
        word |= io.in[i] ? 1 << i : 0;
    bool quit = false;
    port.board.Command("in " + WordText(word), &quit);
    link->RunPass();
    if (words.isEmpty() || words.last() != BoardWord())
        words << BoardWord();
}

void BoardCycleRig::CloseContinuousNgBox()
{
    screen.continuousNgBox = false;
    ContinuousNgBoxClosed(control.get(), &para, state.displayState);
}
