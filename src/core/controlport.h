#pragma once

// The machine's I/O words: outputs 0..8 with their polarity, inputs 0..9 with edge
// detection. One or more IOSetOut, then one IOFlashOut publishes the word.
class ControlPort {
public:
    ControlPort();
    ~ControlPort();

    void IOSetOut(int index, int on);
    void IOResetAllOut();
    void IOSetAllOut();
    void IOFlashOut();
    bool IOState(int isOutput, int index);
    bool IOInTrigger(int index);

private:
    unsigned int out_word = 0;
    unsigned int in_word = 0;
};

extern ControlPort* gpControlIO;
