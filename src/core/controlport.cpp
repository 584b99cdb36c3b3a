/*
 * Keeps the pending output word and the last input word and exchanges them with the I/O thread
 * through gDataOut, gDataIn and the edge words, under pMutexIO. Settings turn logical states into
 * physical levels when an output is set, and back when IOOutOn asks. IOInTrigger fetches the
 * inputs, answers for one of them and applies the door rule, which may itself switch the alarm off
 * and publish.
 */
#include "core/controlport.h"

#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/ioport.h"
#include "core/iothread.h"
#include "core/wizardpara.h"

#include <QMutexLocker>

#include <utility>

ControlPort* gpControlIO = nullptr;
bool gisSafeDoorOpen = false;

namespace {

constexpr int kOutputs = 9;
constexpr int kInputBits = 16;
constexpr int kSpareOutput = 3;
constexpr int kSpareInput = 3;
constexpr int kSafetyDoorInput = 1;
constexpr int kAlarmOutput = 2;

// The record in force; before one exists every setting reads as a new record's.
const WizardPara& Settings()
{
    static const WizardPara fresh;
    return gpWPara ? *gpWPara : fresh;
}

bool OutputInverted(int index)
{
    return index >= 0 && index < kOutputs && Settings().output_initial_state[index] != 0;
}

bool InputInverted(int index)
{
    return index >= 0 && index < kOutputs && Settings().input_initial_state[index] != 0;
}

bool Bit(int word, int index)
{
    return ((word >> index) & 1) != 0;
}

int WithBit(int word, int index, bool level)
{
    return level ? (word | (1 << index)) : (word & ~(1 << index));
}

}  // namespace

ControlPort::ControlPort() : ControlPort(new IOThread(*ComInit())) {}

ControlPort::ControlPort(IOThread* thread) : io_thread(thread)
{
    in_word = 0;
    // Off means a set bit for an inverted output, so a plain 0 would not do; the word is published
    // before the thread starts, which then finds it in gDataOut.
    IOResetAllOut();
    IOFlashOut();
    if (io_thread)
        io_thread->start(QThread::InheritPriority);
}

ControlPort::~ControlPort()
{
    delete io_thread;
}

void ControlPort::IOSetOut(int index, int on)
{
    if (index < 0 || index >= kOutputs)
        return;
    const bool level = (on != 0) != OutputInverted(index);
    // With enable_mold_backup at 1, setting output 0 also drives bit 3, in output 0's own
    // polarity.
    const int backup = Settings().enable_mold_backup;
    if (backup != 0 && backup == index + 1)
        out_word = WithBit(out_word, kSpareOutput, level);
    out_word = WithBit(out_word, index, level);
}

void ControlPort::IOResetAllOut()
{
    for (int i = 0; i < kOutputs; ++i)
        IOSetOut(i, 0);
}

void ControlPort::IOSetAllOut()
{
    for (int i = 0; i < kOutputs; ++i)
        IOSetOut(i, 1);
}

namespace {

PublishTrace& publishTrace()
{
    static PublishTrace trace;
    return trace;
}

}  // namespace

PublishTrace SetPublishTrace(PublishTrace trace)
{
    return std::exchange(publishTrace(), std::move(trace));
}

void ControlPort::IOFlashOut()
{
    // Runs before the word is copied, so what the guard sets is published with it; the flag keeps
    // a nested flash from entering the guard again.
    if (flash_guard && !guarding) {
        guarding = true;
        flash_guard();
        guarding = false;
    }
    {
        QMutexLocker lock(pMutexIO);
        gDataOut = out_word;
    }
    if (publishTrace())
        publishTrace()(out_word);
}

bool ControlPort::IOOutOn(int index)
{
    if (index < 0 || index >= kOutputs)
        return false;
    return Bit(out_word, index) != OutputInverted(index);
}

bool ControlPort::IOState(int isOutput, int index)
{
    if (index < 0 || index >= kInputBits)
        return false;
    if (isOutput)
        return Bit(out_word, index);
    return Bit(in_word, index) != InputInverted(index);
}

namespace {

// The spare input stands in for input 1, 2 or 3 as the setting says.
int WithSpareInput(int word)
{
    // With the setting at 1, a word of 8 (bit 3 alone) becomes 9 and a word of 1 becomes 0: input
    // 1's own line no longer counts.
    switch (Settings().enable_output_thimble_pulse) {
    case 1: return WithBit(word, 0, Bit(word, kSpareInput));
    case 2: return WithBit(word, 1, Bit(word, kSpareInput));
    case 3: return WithBit(word, 2, Bit(word, kSpareInput));
    default: return word;
    }
}

}  // namespace

bool ControlPort::IOInTrigger(int index)
{
    int rose_raw = 0;
    int fell_raw = 0;
    {
        QMutexLocker lock(pMutexIO);
        in_word = gDataIn;
        rose_raw = gDataInRose;
        fell_raw = gDataInFell;
        // The link's edges are taken for all inputs at once; in_rose and in_fell keep those of the
        // others until they are asked for.
        gDataInRose = gDataInFell = 0;
    }
    in_word = WithSpareInput(in_word);
    in_rose |= WithSpareInput(rose_raw);
    in_fell |= WithSpareInput(fell_raw);
    if (index < 0 || index >= kInputBits)
        return false;

    const bool raw = Bit(in_word, index);
    const bool inv = InputInverted(index);
    // A rise seen in this word, or one the link saw in a word since this input was last
    // asked (the input may have fallen again meanwhile).
    const bool passed = Bit(inv ? in_fell : in_rose, index);
    in_rose = WithBit(in_rose, index, false);
    in_fell = WithBit(in_fell, index, false);
    // For an inverted input (inv true), a raw 1 before and a raw 0 now is the rise.
    const bool rose = ((raw != inv) && (in_last[index] == inv)) || passed;

    // Must come before in_last is updated: when index is the door input, the rule would otherwise
    // compare the new level with itself.
    ApplySafetyDoorRule();

    in_last[index] = raw;
    return rose;
}

int ControlPort::IODropKeptEdges()
{
    int rose_raw = 0;
    int fell_raw = 0;
    {
        QMutexLocker lock(pMutexIO);
        rose_raw = gDataInRose;
        fell_raw = gDataInFell;
        gDataInRose = gDataInFell = 0;
    }
    // An edge of the spare input shows at the input it stands in for as well.
    const int kept = in_rose | in_fell | WithSpareInput(rose_raw) | WithSpareInput(fell_raw);
    in_rose = in_fell = 0;
    return kept & ((1 << kInputBits) - 1);
}

void ControlPort::ApplySafetyDoorRule()
{
    const int mode = Settings().system_function;
    if (mode == 1 || mode == 2)
        return;
    const bool inv = InputInverted(kSafetyDoorInput);
    const bool wasOn = in_last[kSafetyDoorInput] != inv;
    const bool isOn = Bit(in_word, kSafetyDoorInput) != inv;
    if (!wasOn || isOn)
        return;
    // The alarm is judged by its logical state: with the alarm output inverted its
    // bit is set while the alarm is off.
    if (Bit(out_word, kAlarmOutput) != OutputInverted(kAlarmOutput))
        IOSetOut(kAlarmOutput, 0);
    // Publishes even with the alarm already off, so other pending outputs go out here too.
    IOFlashOut();
    gisSafeDoorOpen = true;
}
