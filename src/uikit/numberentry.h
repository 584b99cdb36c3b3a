#pragma once

#include "uikit/typednumber.h"

// The digits typed on the keypad into a number field since the keypad opened for it,
// apart from the widget. Until a digit is typed the field shows the value it holds;
// then the entry, by TypedNumber's rules. Backspace takes the last digit out of the
// entry (out of the value shown, when nothing was typed yet); an entry emptied by it
// shows nothing and leaves the value held before. What the entry ends at is the number
// it shows, clamped into the range.
class NumberEntry {
public:
    explicit NumberEntry(const TypedNumber& rule) : rule(rule) {}

    TypedNumber& Rule() { return rule; }
    const TypedNumber& Rule() const { return rule; }

    // The keypad opened for a field that holds `held`.
    void Begin(int held);
    bool Open() const { return open; }
    // Whether a key changed what the field shows since Begin.
    bool Typed() const { return typed; }
    // One digit; false, with nothing changed, when the entry already has the most digits.
    bool Type(int digit);
    // Backspace; false when there is nothing left to take out.
    bool Erase();
    // What the field shows once a key was pressed: the entry, or nothing when emptied.
    QString Text() const;
    // Whether the field stores a value after the last key, and which: the entry once it
    // lies in the range, the value held before when backspace emptied the entry. An
    // entry outside the range waits for its end.
    bool Settled(int* value) const;
    // Ends the entry of a field that holds `current`: the value it stores.
    int End(int current);
    // Drops the entry: the field's value was set from elsewhere.
    void Cancel() { open = false; }

private:
    TypedNumber rule;
    int held = 0;
    qint64 entry = 0;
    int digits = 0;  // digits of the entry as shown; 0: emptied
    bool open = false;
    bool typed = false;
};
