#pragma once

#include <QList>
#include <QString>

// The rules of a numeric setting's value field, apart from the widget: the text it shows
// for a value, which digits typed on the keypad it takes, and where an entry ends.
// Typed digits form an entry that may run past the range while the operator types (5 on
// the way to 50 in 10..100, or 150 in 0..100); it is shown as typed, every digit and
// never as an exponent, and is clamped into the range only when typing ends. The entry
// takes one digit more than the widest value of the range: a number that long already
// lies beyond the range, so a further digit would change nothing but what is shown.
class TypedNumber {
public:
    // type 0 shows the value as an integer, type 2 value / scale as a decimal; any other
    // type shows nothing.
    TypedNumber(int min, int max, int type, int scale);

    void setUse0(bool use) { use0 = use; }
    bool Use0() const { return use0; }
    int Min() const { return min; }
    int Max() const { return max; }
    int Type() const { return type; }
    int Scale() const { return scale; }

    // The field's text for a value, in fixed notation (125 with scale 10 shows 12.5).
    QString Text(qint64 v) const;
    // A value the setting may hold: inside the range, or 0 when 0 is allowed.
    bool InRange(qint64 v) const;
    // Where an entry ends: inside the range (0 stays 0 when it is allowed).
    int Clamp(qint64 v) const;

    // The most digits an entry takes.
    int MostDigits() const;
    // Adds one typed digit to the entry; false, with the entry as it was, when the entry
    // already has the most digits. A digit that starts a number replaces the entry.
    bool Take(qint64* entry, int digit, bool startsNumber) const;
    // The widest text the field has to show whole: a value of the range or an entry of
    // the most digits, measured by `advance` (the field's font).
    template <typename Advance>
    QString Widest(Advance advance) const
    {
        QString widest;
        int widestPx = -1;
        for (qint64 v : WidthCandidates()) {
            const QString text = Text(v);
            const int px = advance(text);
            if (px > widestPx) {
                widest = text;
                widestPx = px;
            }
        }
        return widest;
    }

private:
    // The values among which the widest text lies.
    QList<qint64> WidthCandidates() const;

    int min;
    int max;
    int type;
    int scale;
    bool use0 = false;
};
