#include "core/controlport.h"
#include "core/globals.h"
#include "core/ioframes.h"
#include "core/iolinkglobals.h"
#include "core/iolinkpass.h"
#include "support/fakeioport.h"
#include "core/wizardpara.h"

#include <QMutex>
#include <QtTest>

namespace {

void SetInputs(int word)
{
    QMutexLocker lock(pMutexIO);
    gDataIn = word;
}

int Published()
{
    QMutexLocker lock(pMutexIO);
    return gDataOut;
}

void SetMask(int* field, int mask)
{
    for (int i = 0; i < 9; ++i)
        field[i] = (mask >> i) & 1;
}

// "0=1 3=0": IOSetOut(0, 1), then IOSetOut(3, 0).
void ApplyOps(ControlPort& port, const QString& ops)
{
    for (const QString& op : ops.split(' ', Qt::SkipEmptyParts)) {
        const QStringList p = op.split('=');
        port.IOSetOut(p[0].toInt(), p[1].toInt());
    }
}

// One scan of the detection cycle: inputs 0..7 in order; returns the edges seen.
QList<int> Scan(ControlPort& port)
{
    QList<int> edges;
    for (int i = 0; i < 8; ++i)
        if (port.IOInTrigger(i))
            edges << i;
    return edges;
}

}  // namespace

class TestControlPort : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void outputPolarityAndSpareLink_data();
    void outputPolarityAndSpareLink();
    void outputsReachTheLinkOnlyWhenPublished();
    void inputEdges_data();
    void inputEdges();
    void pulsesBetweenTwoLooks_data();
    void pulsesBetweenTwoLooks();
    void keptEdgesDropped_data();
    void keptEdgesDropped();
    void safetyDoor_data();
    void safetyDoor();
};

void TestControlPort::initTestCase()
{
    pMutexIO = new QMutex;
    gpWPara = new WizardPara;
}

void TestControlPort::init()
{
    *gpWPara = WizardPara();
    gDataIn = 0;
    gDataInRose = gDataInFell = 0;
    gDataOut = -1;
    gisSafeDoorOpen = false;
}

void TestControlPort::cleanupTestCase()
{
    delete gpWPara;
    gpWPara = nullptr;
}

void TestControlPort::outputPolarityAndSpareLink_data()
{
    QTest::addColumn<int>("inverted");  // bit i: output i inverted
    QTest::addColumn<int>("backup");    // enable_mold_backup
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("all");   // "", "reset" or "set" after the ops
    QTest::addColumn<int>("word");

    QTest::newRow("all off at start") << 0 << 0 << "" << "" << 0x000;
    QTest::newRow("inverted output is set when off") << 0x004 << 0 << "" << "" << 0x004;
    QTest::newRow("plain on") << 0 << 0 << "0=1 4=1" << "" << 0x011;
    QTest::newRow("inverted on clears its bit") << 0x004 << 0 << "2=1" << "" << 0x000;
    QTest::newRow("inverted off sets its bit") << 0x004 << 0 << "2=1 2=0" << "" << 0x004;
    QTest::newRow("spare mirrors clamp") << 0 << 1 << "0=1" << "" << 0x009;
    QTest::newRow("spare follows clamp off") << 0 << 1 << "0=1 0=0" << "" << 0x000;
    QTest::newRow("spare still set on its own") << 0 << 1 << "0=1 3=0" << "" << 0x001;
    QTest::newRow("spare mirrors alarm") << 0 << 3 << "2=1" << "" << 0x00C;
    QTest::newRow("spare copies the physical level") << 0x002 << 2 << "1=1" << "" << 0x000;
    QTest::newRow("spare of inverted ejector when off") << 0x002 << 2 << "1=0" << "" << 0x00A;
    QTest::newRow("reset all keeps inverted bits") << 0x104 << 0 << "0=1 5=1" << "reset" << 0x104;
    QTest::newRow("set all clears inverted bits") << 0x104 << 0 << "" << "set" << 0x0FB;
    QTest::newRow("outputs outside 0..8 are ignored") << 0 << 0 << "9=1 -1=1 15=1" << "" << 0x000;
}

void TestControlPort::outputPolarityAndSpareLink()
{
    QFETCH(int, inverted);
    QFETCH(int, backup);
    QFETCH(QString, ops);
    QFETCH(QString, all);
    QFETCH(int, word);

    SetMask(gpWPara->output_initial_state, inverted);
    gpWPara->enable_mold_backup = backup;
    ControlPort port(nullptr);
    ApplyOps(port, ops);
    if (all == "reset")
        port.IOResetAllOut();
    else if (all == "set")
        port.IOSetAllOut();
    port.IOFlashOut();
    QCOMPARE(Published(), word);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(port.IOState(1, i), ((word >> i) & 1) != 0);
}

void TestControlPort::outputsReachTheLinkOnlyWhenPublished()
{
    SetMask(gpWPara->output_initial_state, 0x004);
    ControlPort port(nullptr);
    QCOMPARE(Published(), 0x004);  // all off is published before the link starts
    port.IOSetOut(0, 1);
    port.IOSetOut(1, 1);
    QCOMPARE(Published(), 0x004);
    port.IOFlashOut();
    QCOMPARE(Published(), 0x007);
    // A setting changed later acts at the next call.
    gpWPara->output_initial_state[0] = 1;
    port.IOSetOut(0, 1);
    port.IOFlashOut();
    QCOMPARE(Published(), 0x006);
}

// Each row: the input words the board reports before each call of IOInTrigger(index),
// and whether each call saw a rising edge.
void TestControlPort::inputEdges_data()
{
    QTest::addColumn<int>("inverted");  // bit i: input i inverted
    QTest::addColumn<int>("remap");     // enable_output_thimble_pulse
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QList<int>>("edges");
    QTest::addColumn<bool>("level");  // logical level after the last call

    QTest::newRow("held input: one edge") << 0 << 0 << 0 << QList<int>{0, 1, 1, 1} << QList<int>{0, 1, 0, 0} << true;
    QTest::newRow("released and pressed again")
        << 0 << 0 << 0 << QList<int>{1, 0, 1} << QList<int>{1, 0, 1} << true;
    QTest::newRow("other inputs do not matter")
        << 0 << 0 << 2 << QList<int>{0x004, 0x3FF, 0x3FB, 0x004} << QList<int>{1, 0, 0, 1} << true;
    QTest::newRow("inverted: edge when the bit clears")
        << 0x001 << 0 << 0 << QList<int>{1, 0, 0, 1, 0} << QList<int>{0, 1, 0, 0, 1} << true;
    QTest::newRow("inverted: clear from the start is no edge")
        << 0x001 << 0 << 0 << QList<int>{0, 0} << QList<int>{0, 0} << true;
    QTest::newRow("input 9") << 0 << 0 << 9 << QList<int>{0, 0x200} << QList<int>{0, 1} << true;
    QTest::newRow("spare stands for the door")
        << 0 << 2 << 1 << QList<int>{0, 0x008} << QList<int>{0, 1} << true;
    QTest::newRow("spare stands for mould open")
        << 0 << 1 << 0 << QList<int>{0, 0x008} << QList<int>{0, 1} << true;
    QTest::newRow("spare stands for ejector back")
        << 0 << 3 << 2 << QList<int>{0, 0x008} << QList<int>{0, 1} << true;
    QTest::newRow("remap replaces the input's own bit")
        << 0 << 1 << 0 << QList<int>{0x001} << QList<int>{0} << false;
    QTest::newRow("no remap") << 0 << 0 << 1 << QList<int>{0, 0x008} << QList<int>{0, 0} << false;
    QTest::newRow("remap to an inverted input")
        << 0x002 << 2 << 1 << QList<int>{0x008, 0x000} << QList<int>{0, 1} << true;
}

void TestControlPort::inputEdges()
{
    QFETCH(int, inverted);
    QFETCH(int, remap);
    QFETCH(int, index);
    QFETCH(QList<int>, words);
    QFETCH(QList<int>, edges);
    QFETCH(bool, level);

    SetMask(gpWPara->input_initial_state, inverted);
    gpWPara->enable_output_thimble_pulse = remap;
    gpWPara->system_function = 1;  // keep the door rule out of it
    ControlPort port(nullptr);
    for (int i = 0; i < words.size(); ++i) {
        SetInputs(words[i]);
        QCOMPARE(port.IOInTrigger(index), edges[i] != 0);
    }
    QCOMPARE(port.IOState(0, index), level);
}

void TestControlPort::pulsesBetweenTwoLooks_data()
{
    QTest::addColumn<int>("inverted");  // bit i: input i inverted
    QTest::addColumn<int>("remap");     // enable_output_thimble_pulse
    QTest::addColumn<int>("index");
    // Per look of the cycle: the input words the I/O thread received before it.
    QTest::addColumn<QList<QList<int>>>("received");
    QTest::addColumn<QList<int>>("edges");

    QTest::newRow("a pulse between two looks")
        << 0 << 0 << 0 << QList<QList<int>>{{0}, {1, 0}, {0}} << QList<int>{0, 1, 0};
    QTest::newRow("held over a look: one edge")
        << 0 << 0 << 0 << QList<QList<int>>{{0}, {1}, {1}, {0}} << QList<int>{0, 1, 0, 0};
    QTest::newRow("released and pressed again between two looks")
        << 0 << 0 << 0 << QList<QList<int>>{{1}, {0, 1}, {1}} << QList<int>{1, 1, 0};
    QTest::newRow("inverted: a low pulse between two looks")
        << 0x001 << 0 << 0 << QList<QList<int>>{{1}, {0, 1}, {1}} << QList<int>{0, 1, 0};
    QTest::newRow("inverted: a high pulse is no edge")
        << 0x001 << 0 << 0 << QList<QList<int>>{{1}, {1}, {0}, {1}} << QList<int>{0, 0, 1, 0};
    QTest::newRow("another input's pulse is not this one's")
        << 0 << 0 << 2 << QList<QList<int>>{{0}, {0x001, 0}, {0}} << QList<int>{0, 0, 0};
    QTest::newRow("the spare input's pulse stands for mould open")
        << 0 << 1 << 0 << QList<QList<int>>{{0}, {0x008, 0}, {0}} << QList<int>{0, 1, 0};
}

void TestControlPort::pulsesBetweenTwoLooks()
{
    // A cycle input shorter than a late polling pass came and went between two looks of
    // the cycle; the I/O thread saw it, so the next look reports it.
    QFETCH(int, inverted);
    QFETCH(int, remap);
    QFETCH(int, index);
    QFETCH(QList<QList<int>>, received);
    QFETCH(QList<int>, edges);

    SetMask(gpWPara->input_initial_state, inverted);
    gpWPara->enable_output_thimble_pulse = remap;
    gpWPara->system_function = 1;
    FakeIOPort board;
    IOLinkPass link(board, {});
    ControlPort port(nullptr);
    for (int look = 0; look < received.size(); ++look) {
        for (int word : received[look]) {
            board.Arrive(BuildInputReply(word, 0));
            link.RunPass();
        }
        // Every input is looked at, as a polling pass does.
        bool seen = false;
        for (int i = 0; i < 8; ++i) {
            const bool edge = port.IOInTrigger(i);
            if (i == index)
                seen = edge;
        }
        QCOMPARE(seen, edges[look] != 0);
    }
}

void TestControlPort::keptEdgesDropped_data()
{
    QTest::addColumn<int>("inverted");  // bit 0: input 0 inverted
    QTest::addColumn<int>("remap");     // enable_output_thimble_pulse
    QTest::addColumn<int>("before");    // the input word at the last look
    QTest::addColumn<QList<int>>("unread");  // words the I/O thread received, nobody looking
    QTest::addColumn<bool>("edge");     // input 0's edge at the first look after
    QTest::addColumn<int>("dropped");   // inputs named as dropped

    QTest::newRow("a pulse while unread: no edge") << 0 << 0 << 0 << QList<int>{1, 0} << false << 0x001;
    QTest::newRow("rose and still on: an edge by its level") << 0 << 0 << 0 << QList<int>{1} << true << 0x001;
    QTest::newRow("fell and rose again: no edge") << 0 << 0 << 1 << QList<int>{0, 1} << false << 0x001;
    QTest::newRow("fell: no edge") << 0 << 0 << 1 << QList<int>{0} << false << 0x001;
    QTest::newRow("inverted: a low pulse while unread") << 1 << 0 << 1 << QList<int>{0, 1} << false << 0x001;
    QTest::newRow("the spare input's pulse standing for mould open")
        << 0 << 1 << 0 << QList<int>{0x008, 0} << false << 0x009;
    QTest::newRow("another input's pulse") << 0 << 0 << 0 << QList<int>{0x004, 0} << false << 0x004;
    QTest::newRow("nothing happened: nothing dropped") << 0 << 0 << 0 << QList<int>{0, 0} << false << 0;
}

void TestControlPort::keptEdgesDropped()
{
    // The inputs were not read for a while (a polling pass that ends before it reads
    // them); what the I/O thread kept meanwhile is forgotten, levels still count.
    QFETCH(int, inverted);
    QFETCH(int, remap);
    QFETCH(int, before);
    QFETCH(QList<int>, unread);
    QFETCH(bool, edge);
    QFETCH(int, dropped);

    SetMask(gpWPara->input_initial_state, inverted);
    gpWPara->enable_output_thimble_pulse = remap;
    gpWPara->system_function = 1;
    FakeIOPort board;
    IOLinkPass link(board, {});
    ControlPort port(nullptr);
    const auto receive = [&](int word) {
        board.Arrive(BuildInputReply(word, 0));
        link.RunPass();
    };
    receive(before);
    Scan(port);
    Scan(port);
    for (int word : unread)
        receive(word);
    QCOMPARE(port.IODropKeptEdges(), dropped);
    QCOMPARE(Scan(port).contains(0), edge);
    // The next pulse between two looks of running passes counts again.
    const int bit = remap == 1 ? 0x008 : 0x001;
    const int idle = inverted ? (before | bit) : (before & ~bit);
    receive(idle);
    Scan(port);
    receive(idle ^ bit);
    receive(idle);
    QVERIFY(Scan(port).contains(0));
}

// The door (input 1) goes from on to off during a scan of the detection cycle.
void TestControlPort::safetyDoor_data()
{
    QTest::addColumn<int>("mode");       // system_function
    QTest::addColumn<bool>("doorInv");   // input 1 inverted
    QTest::addColumn<bool>("alarmInv");  // output 2 inverted
    QTest::addColumn<bool>("alarmOn");   // alarm on before the door opens
    QTest::addColumn<bool>("acts");      // the rule applies

    QTest::newRow("alarm on") << 0 << false << false << true << true;
    QTest::newRow("alarm off: published and flagged anyway") << 0 << false << false << false << true;
    QTest::newRow("alarm inverted and on") << 0 << false << true << true << true;
    QTest::newRow("alarm inverted and off") << 0 << false << true << false << true;
    QTest::newRow("door input inverted") << 0 << true << true << true << true;
    QTest::newRow("auto parts") << 3 << false << true << true << true;
    QTest::newRow("multi-det") << 4 << false << false << true << true;
    QTest::newRow("two-colour: no rule") << 1 << false << true << true << false;
    QTest::newRow("turntable: no rule") << 2 << false << false << true << false;
}

void TestControlPort::safetyDoor()
{
    QFETCH(int, mode);
    QFETCH(bool, doorInv);
    QFETCH(bool, alarmInv);
    QFETCH(bool, alarmOn);
    QFETCH(bool, acts);

    gpWPara->system_function = mode;
    gpWPara->input_initial_state[1] = doorInv;
    gpWPara->output_initial_state[2] = alarmInv;
    ControlPort port(nullptr);
    const int doorOn = doorInv ? 0x000 : 0x002;
    const int doorOff = doorInv ? 0x002 : 0x000;

    port.IOSetOut(2, alarmOn);
    port.IOFlashOut();
    SetInputs(doorOn);
    Scan(port);
    Scan(port);
    QVERIFY(!gisSafeDoorOpen);
    const int before = Published();

    port.IOSetOut(5, 1);  // pending, not yet published
    SetInputs(doorOff);
    Scan(port);

    const bool alarmBit = (Published() >> 2) & 1;
    if (acts) {
        QVERIFY(gisSafeDoorOpen);
        QCOMPARE(Published() & 0x020, 0x020);  // the pending word went out
        QCOMPARE(alarmBit, alarmInv);          // the alarm is off, whatever its polarity
        QCOMPARE(port.IOState(1, 2), alarmInv);
    } else {
        QVERIFY(!gisSafeDoorOpen);
        QCOMPARE(Published(), before);
    }

    // The door staying open, or closing again, does nothing more.
    gisSafeDoorOpen = false;
    Scan(port);
    SetInputs(doorOn);
    Scan(port);
    QVERIFY(!gisSafeDoorOpen);
}

QTEST_GUILESS_MAIN(TestControlPort)
#include "test_controlport.moc"
