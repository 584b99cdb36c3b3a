#pragma once

// The owner of a field that stands for a number the owner keeps (an EditBox's value, a
// Slider's): the numeric keypad types into the owner's entry, not into the text.
//
// There is one keypad, so at most one entry is open at a time. However it ends (Confirm,
// the focus leaving, a tap anywhere but on the keypad, a new entry begun, a step button,
// a drag, a screen that closes), it ends the same way: what the field shows is stored,
// clamped into the range, where the field's value goes, and the field shows the stored
// number. Only a value the program sets without a tap drops an open entry.
class NumberField {
public:
    virtual ~NumberField();
    // The keypad opened for the field: a new entry from the stored value (an entry still
    // open, of this field or another, is ended first).
    virtual void BeginEntry() = 0;
    virtual void TypeDigit(int digit) = 0;
    virtual void EraseDigit() = 0;
    // Ends this field's entry, when it has one open (see above).
    virtual void EndEntry() = 0;

    // The field whose entry is open; nullptr when none is.
    static NumberField* OpenEntry();
    // Ends the open entry, whichever field it is in.
    static void EndOpenEntry();

protected:
    // The field's entry opened: the one open in another field is ended.
    void EntryOpened();
    // The field's entry is over (ended or dropped).
    void EntryClosed();
};
