#pragma once

#include <functional>

class IOThread;

// The machine's I/O words: outputs 0..8 with their polarity, inputs 0..9 with edge
// detection. One or more IOSetOut, then one IOFlashOut publishes the word to the I/O
// thread. All settings are read from gpWPara at each call, so a change acts at once.
// Runs on the GUI thread only.
class ControlPort {
public:
    // Opens the board's port (ComInit), switches every output off, publishes that and
    // starts the I/O thread.
    ControlPort();
    // The same over a link built by the caller; nullptr gives the words without a link.
    // The port takes the thread over.
    explicit ControlPort(IOThread* thread);
    // Stops the I/O thread (the system never destroys the port; tests do).
    ~ControlPort();
    ControlPort(const ControlPort&) = delete;
    ControlPort& operator=(const ControlPort&) = delete;

    // Sets output index (0..8) logically on or off in the pending word only.
    void IOSetOut(int index, int on);
    void IOResetAllOut();
    void IOSetAllOut();
    // Publishes the pending word to gDataOut, after the flash guard had its say.
    void IOFlashOut();
    // Runs at the start of every IOFlashOut, whoever publishes: what a lost device
    // forbids is put back into the pending word there, so no path that switches outputs
    // and publishes them can release it. The guard may call IOSetOut, not IOFlashOut.
    void SetFlashGuard(std::function<void()> guard) { flash_guard = std::move(guard); }
    // The logical state of output index in the pending word (its polarity undone).
    bool IOOutOn(int index);
    // Output: the physical bit of the pending word. Input: the logical level in the
    // word fetched by the last IOInTrigger.
    bool IOState(int isOutput, int index);
    // Fetches the inputs; true on a rising edge of logical input index. Also cuts the
    // alarm output when the safety door opens.
    bool IOInTrigger(int index);
    // Forgets every rise and fall the link kept since the inputs were last asked for, so
    // the next IOInTrigger of an input gives an edge only where its level differs from
    // its level at its previous call. Returns the logical inputs that had any (one bit
    // each).
    int IODropKeptEdges();

private:
    void ApplySafetyDoorRule();

    bool in_last[16] = {};  // raw level of each input at its previous IOInTrigger
    int in_rose = 0;        // raw rises and falls the link saw, not yet asked for by input
    int in_fell = 0;
    int out_word = 0;       // pending output word, physical levels
    int in_word = 0;        // last fetched and remapped input word
    IOThread* io_thread = nullptr;
    std::function<void()> flash_guard;
    bool guarding = false;
};

extern ControlPort* gpControlIO;

// Set when the safety door opens; the detection cycle clears it at each moulding cycle.
extern bool gisSafeDoorOpen;

// Sees every word IOFlashOut publishes (physical levels), on the GUI thread; tests follow
// the output sequence with it. Returns the previous trace; an empty one removes it.
using PublishTrace = std::function<void(int word)>;
PublishTrace SetPublishTrace(PublishTrace trace);
