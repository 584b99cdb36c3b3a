/*
 * Builds a number digit by digit as a value plus a count of digits shown, the count telling an
 * emptied entry (0) from a typed zero (1). Begin resets both, Type and Erase change them, and End
 * closes the entry and yields the number to store.
 */
#include "uikit/numberentry.h"

namespace {

int DigitsOf(qint64 v)
{
    int digits = 1;
    for (; v >= 10; v /= 10)
        ++digits;
    return digits;
}

}  // namespace

void NumberEntry::Begin(int value)
{
    open = true;
    typed = false;
    held = value;
    entry = 0;
    digits = 0;
}

bool NumberEntry::Type(int digit)
{
    if (!open)
        Begin(held);
    if (!rule.Take(&entry, digit, digits == 0))
        return false;
    digits = DigitsOf(entry);
    typed = true;
    return true;
}

bool NumberEntry::Erase()
{
    if (!open)
        return false;
    if (!typed) {
        // Nothing typed yet: the backspace works on the value shown. A negative one
        // cannot be typed back digit by digit: it is emptied.
        typed = true;
        // A held 125 ends as entry 12 with two digits; a held -7 starts as 0 with one digit, which
        // the step below removes.
        entry = held >= 0 ? held : 0;
        digits = held >= 0 ? DigitsOf(entry) : 1;
    }
    if (digits == 0)
        return false;
    entry /= 10;
    --digits;
    return true;
}

QString NumberEntry::Text() const
{
    return digits > 0 ? rule.Text(entry) : QString();
}

bool NumberEntry::Settled(int* value) const
{
    if (!typed)
        return false;
    if (digits == 0) {
        *value = held;
        return true;
    }
    if (!rule.InRange(entry))
        return false;
    *value = int(entry);
    return true;
}

int NumberEntry::End(int current)
{
    const bool wasTyped = open && typed;
    open = false;
    if (!wasTyped)
        return current;
    return digits > 0 ? rule.Clamp(entry) : held;
}
