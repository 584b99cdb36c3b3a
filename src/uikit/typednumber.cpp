#include "uikit/typednumber.h"

#include <algorithm>
#include <cstdlib>

namespace {

int DigitsOf(qint64 v)
{
    int digits = 1;
    for (v = std::abs(v); v >= 10; v /= 10)
        ++digits;
    return digits;
}

qint64 PowerOfTen(int exponent)
{
    qint64 p = 1;
    while (exponent-- > 0)
        p *= 10;
    return p;
}

// value / scale without a detour through a double: every digit of the value stays, and
// the decimals end at their last non-zero digit (as the field always showed them).
QString Quotient(qint64 v, int scale)
{
    int decimals = 0;
    qint64 unit = 1;
    while (unit < scale) {
        unit *= 10;
        ++decimals;
    }
    if (unit != scale) {
        // A divisor that is no power of ten has no exact decimals: six, as the step
        // captions show them.
        QString text = QString::number(double(v) / scale, 'f', 6);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    const qint64 whole = v / scale;
    const qint64 part = std::abs(v % scale);
    QString text = QString::number(whole);
    if (v < 0 && whole == 0)
        text.prepend(QLatin1Char('-'));
    if (part != 0) {
        QString fraction = QString::number(part).rightJustified(decimals, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return text;
}

}  // namespace

TypedNumber::TypedNumber(int lo, int hi, int displayType, int divisor)
    : min(lo), max(hi), type(displayType), scale(divisor > 0 ? divisor : 1)
{
}

QString TypedNumber::Text(qint64 v) const
{
    if (type == 0)
        return QString::number(v);
    if (type == 2)
        return Quotient(v, scale);
    return QString();
}

bool TypedNumber::InRange(qint64 v) const
{
    return (v >= min && v <= max) || (use0 && v == 0);
}

int TypedNumber::Clamp(qint64 v) const
{
    if (v < min)
        return use0 && v == 0 ? 0 : min;
    if (v > max)
        return max;
    return int(v);
}

int TypedNumber::MostDigits() const
{
    return DigitsOf(std::max(std::abs(qint64(min)), std::abs(qint64(max)))) + 1;
}

bool TypedNumber::Take(qint64* entry, int digit, bool startsNumber) const
{
    if (startsNumber) {
        *entry = digit;
        return true;
    }
    const qint64 next = *entry * 10 + digit;
    if (next >= PowerOfTen(MostDigits()))
        return false;
    *entry = next;
    return true;
}

QList<qint64> TypedNumber::WidthCandidates() const
{
    // The widest value of the range has the most characters: its ends, a value just
    // inside them (19999 shows as 1999.9 with divisor 10, wider than 2000) and the values
    // made of nines below each power of ten (999.9 is wider than 1000).
    QList<qint64> values;
    for (qint64 v : {qint64(min), qint64(max), qint64(min) + 1, qint64(max) - 1, qint64(0)}) {
        if (InRange(v))
            values << v;
    }
    for (qint64 nines = 9; nines < 10000000000; nines = nines * 10 + 9) {
        for (qint64 v : {nines, -nines}) {
            if (InRange(v))
                values << v;
        }
    }
    // An entry of the most digits, of the widest digit: every digit repeated, and every
    // leading digit followed by noughts.
    const int digits = MostDigits();
    const qint64 lead = PowerOfTen(digits - 1);
    for (qint64 d = 1; d <= 9; ++d)
        values << d * (PowerOfTen(digits) - 1) / 9 << d * lead;
    return values;
}
