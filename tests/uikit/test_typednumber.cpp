// A number field's rules without a screen: what it shows for a value, what it shows
// after each digit typed on the keypad, and where the entry ends.

#include "uikit/typednumber.h"

#include <QtTest>

// Checks a number rule from the outside in three data-driven pairs: in Qt Test a slot ending in
// _data fills a table, and the slot of the same name without that ending runs once per row. Values
// are whole numbers counted in parts of the scale, so 125 at scale 10 reads 12.5. An entry grows
// digit by digit through Take, is shown through Text after each digit, and is brought into the
// range by Clamp only at the end. The last pair checks that Widest finds the text needing the most
// room.
class TestTypedNumber : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void typing_data();
    void typing();
    void widestCoversEveryEntry_data();
    void widestCoversEveryEntry();
};

void TestTypedNumber::text_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    // Qt Test matches a cell to its column by exact type, so the values below are written as
    // qint64(...); a plain int here would be rejected as a type mismatch.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << 0 << 1 << qint64(1500) << "1500";
    QTest::newRow("negative integer") << 0 << 1 << qint64(-42) << "-42";
    QTest::newRow("whole seconds") << 2 << 1 << qint64(10000) << "10000";
    // Qt formats a double with six significant digits by default, which would turn this value into
    // 1.23457e+07.
    QTest::newRow("eight digits of whole seconds, no exponent") << 2 << 1 << qint64(12345678) << "12345678";
    QTest::newRow("tenths") << 2 << 10 << qint64(125) << "12.5";
    // 120 over 10 leaves no fraction, so the point goes as well.
    QTest::newRow("tenths, whole") << 2 << 10 << qint64(120) << "12";
    QTest::newRow("tenths below one") << 2 << 10 << qint64(5) << "0.5";
    QTest::newRow("tenths, nought") << 2 << 10 << qint64(0) << "0";
    QTest::newRow("seven digits of tenths, no rounding") << 2 << 10 << qint64(1234567) << "123456.7";
    // The whole part of -5 over 10 is 0 and carries no sign, so the minus has to survive
    // separately.
    QTest::newRow("negative tenths below one") << 2 << 10 << qint64(-5) << "-0.5";
    QTest::newRow("negative tenths") << 2 << 10 << qint64(-125) << "-12.5";
    QTest::newRow("hundredths") << 2 << 100 << qint64(1205) << "12.05";
    QTest::newRow("a divisor of no power of ten") << 2 << 4 << qint64(5) << "1.25";
    QTest::newRow("other types show nothing") << 1 << 1 << qint64(5) << "";
}

void TestTypedNumber::text()
{
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    // The range plays no part in Text: 12345678 lies far outside -100000..100000 and is still
    // shown in full.
    QCOMPARE(TypedNumber(-100000, 100000, type, scale).Text(value), text);
}

// Digits typed one after another from a new number: the text after each, and the value
// the entry ends at.
void TestTypedNumber::typing_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("ends");

    // Integers.
    QTest::newRow("0..100: 1-5-0 ends at the end of the range, not at 15")
        << 0 << 100 << 0 << 1 << "150" << QStringList{"1", "15", "150"} << 100;
    // The upper end, 100, has three digits and one more may be typed: 1234 stands, the 5 is
    // refused, and Clamp brings 1234 down to 100.
    QTest::newRow("0..100: four digits, a fifth is not taken")
        << 0 << 100 << 0 << 1 << "12345" << QStringList{"1", "12", "123", "1234", "1234"} << 100;
    QTest::newRow("0..100: inside") << 0 << 100 << 0 << 1 << "42" << QStringList{"4", "42"} << 42;
    QTest::newRow("0..100: noughts first") << 0 << 100 << 0 << 1 << "0007" << QStringList{"0", "0", "0", "7"} << 7;
    // The 5 is shown as typed although it is below the range. Raising it during typing would make
    // 50 impossible to enter, as the next row shows.
    QTest::newRow("10..100: below the range ends at its start")
        << 10 << 100 << 0 << 1 << "5" << QStringList{"5"} << 10;
    QTest::newRow("10..100: on the way through a low value")
        << 10 << 100 << 0 << 1 << "50" << QStringList{"5", "50"} << 50;
    QTest::newRow("10..100: past the range")
        << 10 << 100 << 0 << 1 << "99999" << QStringList{"9", "99", "999", "9999", "9999"} << 100;
    QTest::newRow("0..10000: six digits, a seventh is not taken")
        << 0 << 10000 << 0 << 1 << "1234567"
        << QStringList{"1", "12", "123", "1234", "12345", "123456", "123456"} << 10000;
    // Both ends have two digits and the sign is not counted, so three digits are taken and the
    // fourth is refused.
    QTest::newRow("-50..50: by the widest value, minus or not")
        << -50 << 50 << 0 << 1 << "1234" << QStringList{"1", "12", "123", "123"} << 50;
    QTest::newRow("-500..-10: a typed number is positive, ends at the range's top")
        << -500 << -10 << 0 << 1 << "77" << QStringList{"7", "77"} << -10;
    // Whole seconds shown as a decimal (the I/O page's "I-Time").
    QTest::newRow("seconds 0..10000: eight digits show six, never an exponent")
        << 0 << 10000 << 2 << 1 << "12345678"
        << QStringList{"1", "12", "123", "1234", "12345", "123456", "123456", "123456"} << 10000;
    // Tenths.
    QTest::newRow("tenths 0..10000: 1-2-5") << 0 << 10000 << 2 << 10 << "125" << QStringList{"0.1", "1.2", "12.5"}
                                             << 125;
    QTest::newRow("tenths 0..10000: six digits, then no more")
        << 0 << 10000 << 2 << 10 << "9999999"
        << QStringList{"0.9", "9.9", "99.9", "999.9", "9999.9", "99999.9", "99999.9"} << 10000;
    // The digit limit counts the stored value, not the text: 1500 has four digits and shows as
    // 150, so the fifth digit is refused. Clamp then gives 100, which would read as 10.
    QTest::newRow("tenths 0..100: 1-5-0-0") << 0 << 100 << 2 << 10 << "15000"
                                             << QStringList{"0.1", "1.5", "15", "150", "150"} << 100;
    QTest::newRow("tenths 0..1000: a whole number of seconds")
        << 0 << 1000 << 2 << 10 << "250" << QStringList{"0.2", "2.5", "25"} << 250;
}

void TestTypedNumber::typing()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QString, digits);
    QFETCH(QStringList, shown);
    QFETCH(int, ends);

    const TypedNumber rule(min, max, type, scale);
    qint64 entry = 77;  // the value before: the first digit replaces it
    QStringList texts;
    for (int i = 0; i < digits.size(); ++i) {
        const qint64 before = entry;
        // The last argument marks the first digit, which starts a new number instead of being
        // appended to the 77.
        const bool taken = rule.Take(&entry, digits.at(i).digitValue(), i == 0);
        // A refused digit must leave the entry exactly as it was.
        QVERIFY(taken || entry == before);
        // The text is recorded after a refused digit too, so the expected list has one item per
        // digit and repeats its last text once the entry is full.
        texts << rule.Text(entry);
    }
    QCOMPARE(texts, shown);
    QCOMPARE(rule.Clamp(entry), ends);
    QVERIFY(!rule.Text(entry).contains(QLatin1Char('e')));
}

void TestTypedNumber::widestCoversEveryEntry_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("widest");

    QTest::newRow("0..100") << 0 << 100 << 0 << 1 << "8888";
    QTest::newRow("10..100") << 10 << 100 << 0 << 1 << "8888";
    QTest::newRow("0..10000") << 0 << 10000 << 0 << 1 << "888888";
    QTest::newRow("tenths 0..10000") << 0 << 10000 << 2 << 10 << "88888.8";
    // Six typed digits would measure 6 x 9 = 54 px, but -88888 from the range measures 30 + 5 x 9
    // = 75 px and wins.
    QTest::newRow("a minus sign is wider than the typed digit")
        << -88888 << 0 << 0 << 1 << "-88888";
}

// Measured with a font of fixed advances per character, where 8 is widest and a minus
// sign wider than any digit: the widest text is an entry of the most digits, or a value of
// the range that is wider still.
void TestTypedNumber::widestCoversEveryEntry()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QString, widest);

    auto advance = [](const QString& text) {
        int px = 0;
        for (QChar c : text)
            px += c == QLatin1Char('8') ? 9 : c == QLatin1Char('-') ? 30 : c.isDigit() ? 7 : 3;
        return px;
    };
    QCOMPARE(TypedNumber(min, max, type, scale).Widest(advance), widest);
}

// Starts a core application only, so the test runs where there is no display.
QTEST_GUILESS_MAIN(TestTypedNumber)
#include "test_typednumber.moc"
