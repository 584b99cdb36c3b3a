// Typing on the on-screen keypads into the kit's fields, driven by mouse and key events.

#include "support/fieldshows.h"
#include "support/kitrig.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/editip.h"
#include "uikit/kitglobals.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"
#include "uikit/slider.h"
#include "uikit/typedecho.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A top-level screen with the field under test and a button to tap away to.
struct Screen {
    // Parent of the button and of the fields the tests create on it, so they are deleted with the
    // Screen. A test declares its KitRig first: locals go in reverse order, and the window is gone
    // before the rig.
    QWidget window;
    QPushButton* elsewhere;
    // Reads gShowW and gShowH, so the KitRig for the wanted screen size must already exist. At a
    // width of 1024 the button covers x 904 to 1003, clear of the fields placed further left.
    Screen()
    {
        window.resize(gShowW, gShowH);
        elsewhere = new QPushButton(QStringLiteral("elsewhere"), &window);
        elsewhere->setGeometry(gShowW - 120, 10, 100, 40);
    }
    // Waits for the activation, since a tap moves the keyboard focus only in an active window and
    // entries can end by a focus change. False means it did not come in time, so callers wrap the
    // call in QVERIFY. Fields are created before it, which shows them together with the window.
    bool Show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

void Tap(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

// Keys on the numeric keypad: digits, 'b' backspace, 'c' confirm, 'l' leave by tapping
// elsewhere.
void Keys(const QString& keys, Screen& screen)
{
    // Digits, 'b' and 'c' become taps on gpNumPad's own buttons, so the keypad should be open.
    // Other characters except 'l' are skipped without a failure.
    for (const QChar k : keys) {
        if (k.isDigit())
            Tap(gpNumPad->DigitKey(k.digitValue()));
        else if (k == 'b')
            Tap(gpNumPad->BackspaceKey());
        else if (k == 'c')
            Tap(gpNumPad->ConfirmKey());
        else if (k == 'l')
            Tap(screen.elsewhere);
    }
}

// Takes the first argument of each recorded signal in the order of emission, so a test can compare
// the whole course of values and not just the last.
QList<int> Values(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toInt();
    return out;
}

}  // namespace

// The tests work on the keypads behind gpNumPad and gpNumCharPad, which a field opens and which
// then write into it; KitWindow::CurEdit() gives the keypads' current field. Qt Test runs a slot
// ending in _data first and then calls the slot of the same name once per row. A row fills the
// columns by position, so the order of addColumn() and of the << values has to stay the same.
class TestEntry : public QObject {
    Q_OBJECT
private slots:
    void editBoxEntry_data();
    void editBoxEntry();
    void typedPastTheRangeShowsAsTyped_data();
    void typedPastTheRangeShowsAsTyped();
    void numberBoxKeySequences_data();
    void numberBoxKeySequences();
    void sliderKeypadOpensAtItsValueBox_data();
    void sliderKeypadOpensAtItsValueBox();
    void sliderValueShowsWhole_data();
    void sliderValueShowsWhole();
    void keypadPlacement_data();
    void keypadPlacement();
    void keypadOverItsFieldShowsWhatIsTyped_data();
    void keypadOverItsFieldShowsWhatIsTyped();
    void returnKeyOpensAndClosesTheKeypad();
    void passwordFieldIsEmptiedOnTap();
    void focusedFieldOpensItsKeypadAfterThePasswordBox();
    void fullKeyboardPages();
    void ipOctets_data();
    void ipOctets();
    void ipOctetTypingAndDot();
    void sliderGeometryAndDrag();
    void sliderTypedValue();
};

// The emitted column holds every valueChanged after the keypad opened. In these rows a typed
// number outside the range is not emitted; confirming or leaving clamps the entry and emits once
// more, even when the value stays the same.
void TestEntry::editBoxEntry_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("use0");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("emitted");

    // 5 is below 10 and emits nothing, 50 emits, and Confirm emits 50 again. In the next row 5 is
    // all that was typed, so the only emission is the raised 10.
    QTest::newRow("first digits below the minimum can be typed")
        << 10 << 100 << false << 0 << 1 << 20 << "50c" << 50 << "50" << QList<int>{50, 50};
    QTest::newRow("a value left below the minimum is raised at the end")
        << 10 << 100 << false << 0 << 1 << 20 << "5c" << 10 << "10" << QList<int>{10};
    QTest::newRow("a value typed beyond the maximum is lowered at the end")
        << 10 << 100 << false << 0 << 1 << 20 << "500c" << 100 << "100" << QList<int>{50, 100};
    QTest::newRow("0 below the minimum becomes the minimum")
        << 1 << 100 << false << 0 << 1 << 20 << "0c" << 1 << "1" << QList<int>{1};
    // use0 lets 0 pass although the minimum is 1, both on typing and on confirming; without it the
    // row above ends at 1.
    QTest::newRow("0 stays with use0") << 1 << 100 << true << 0 << 1 << 20 << "0c" << 0 << "0" << QList<int>{0, 0};
    QTest::newRow("scaled value typed in raw digits")
        << 0 << 10000 << false << 2 << 10 << 20 << "125c" << 125 << "12.5" << QList<int>{1, 12, 125, 125};
    QTest::newRow("tap and confirm keeps the value") << 10 << 100 << false << 0 << 1 << 20 << "c" << 20 << "20"
                                                     << QList<int>{20};
    QTest::newRow("tap and leave keeps the value") << 10 << 100 << false << 0 << 1 << 20 << "l" << 20 << "20"
                                                   << QList<int>{20};
    QTest::newRow("first digit replaces, leaving ends the entry")
        << 0 << 1000 << false << 0 << 1 << 20 << "7l" << 7 << "7" << QList<int>{7, 7};
    // 4 and 45 are emitted, the first backspace gives 4, and the second empties the field and
    // brings back 20, the value held before the entry. So 8 starts a new number instead of making
    // 48.
    QTest::newRow("emptied by backspace, the next digit starts anew")
        << 0 << 1000 << false << 0 << 1 << 20 << "45bb8c" << 8 << "8" << QList<int>{4, 45, 4, 20, 8, 8};
    // Ten nines are already more than a 32-bit int can hold, so the entry must stop growing before
    // that. The typed emissions end at 999, since 9999 is over 1000, and Confirm adds the maximum.
    QTest::newRow("endless digits never overflow")
        << 0 << 1000 << false << 0 << 1 << 20 << "99999999999999c" << 1000 << "1000" << QList<int>{9, 99, 999, 1000};
}

void TestEntry::editBoxEntry()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(bool, use0);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QList<int>, emitted);

    KitRig rig;
    Screen screen;
    auto* box = new EditBox(min, max, &screen.window, QStringLiteral("Delay"), QStringLiteral("s"), type, scale);
    box->move(20, 20);
    box->setUse0(use0);
    box->setValue(start);
    QVERIFY(screen.Show());
    QSignalSpy spy(box, &EditBox::valueChanged);

    Tap(box->edit());
    QVERIFY(gpNumPad->isVisible());
    // Opening the keypad leaves the value on show.
    QCOMPARE(box->edit()->text(), type == 0 ? QString::number(start) : QString::number(double(start) / scale, 'g', 6));
    Keys(keys, screen);

    QCOMPARE(box->value(), value);
    QCOMPARE(box->edit()->text(), text);
    QCOMPARE(Values(spy), emitted);
    QVERIFY(!gpNumPad->isVisible());
    QVERIFY(!KitWindow::CurEdit());
}

// The rows show how many digits an entry takes: one more than the maximum has. 100 has three
// digits, so 1500 is still shown and a fifth digit changes nothing; 10000 takes six. A number that
// is too large can thus be seen before it is clamped at the end.
void TestEntry::typedPastTheRangeShowsAsTyped_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    for (const int width : {1024, 1920}) {
        const QByteArray panel = width == 1024 ? "compact" : "wide";
        QTest::addRow("%s, integer 0..100: 1-5-0 ends at 100", panel.constData())
            << width << 0 << 100 << 0 << 1 << "150" << QStringList{"1", "15", "150"} << 100 << "100";
        QTest::addRow("%s, integer 0..100: a fifth digit is not taken", panel.constData())
            << width << 0 << 100 << 0 << 1 << "15000" << QStringList{"1", "15", "150", "1500", "1500"} << 100
            << "100";
        QTest::addRow("%s, integer 10..100: 5 ends at 10", panel.constData())
            << width << 10 << 100 << 0 << 1 << "5" << QStringList{"5"} << 10 << "10";
        QTest::addRow("%s, integer 10..100: 9999", panel.constData())
            << width << 10 << 100 << 0 << 1 << "99999" << QStringList{"9", "99", "999", "9999", "9999"} << 100
            << "100";
        QTest::addRow("%s, integer 0..10000: six digits", panel.constData())
            << width << 0 << 10000 << 0 << 1 << "1234567"
            << QStringList{"1", "12", "123", "1234", "12345", "123456", "123456"} << 10000 << "10000";
        QTest::addRow("%s, seconds 0..10000: eight digits", panel.constData())
            << width << 0 << 10000 << 2 << 1 << "12345678"
            << QStringList{"1", "12", "123", "1234", "12345", "123456", "123456", "123456"} << 10000 << "10000";
        // The raw entry after six eights is 888888, shown as 88888.8; the seventh is refused.
        // Confirming clamps the raw number to 10000, which scale 10 shows as 1000.
        QTest::addRow("%s, tenths 0..10000", panel.constData())
            << width << 0 << 10000 << 2 << 10 << "8888888"
            << QStringList{"0.8", "8.8", "88.8", "888.8", "8888.8", "88888.8", "88888.8"} << 10000 << "1000";
        QTest::addRow("%s, tenths 0..100", panel.constData())
            << width << 0 << 100 << 2 << 10 << "1500" << QStringList{"0.1", "1.5", "15", "150"} << 100 << "10";
    }
}

// Digits typed on the keypad into a seconds field: after each digit the field shows the
// whole entry in fixed notation, beside its unit; confirming clamps it into the range.
void TestEntry::typedPastTheRangeShowsAsTyped()
{
    QFETCH(int, screenWidth);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, type);
    QFETCH(int, scale);
    QFETCH(QString, digits);
    QFETCH(QStringList, shown);
    QFETCH(int, value);
    QFETCH(QString, text);

    KitRig rig(screenWidth, screenWidth == 1024 ? 768 : 1080, 0);
    Screen screen;
    auto* box = new EditBox(min, max, &screen.window, QStringLiteral("Delay"), QString::fromUtf8("秒"), type, scale);
    box->move(20, 20);
    box->setValue(min);
    QVERIFY(screen.Show());

    Tap(box->edit());
    QVERIFY(gpNumPad->isVisible());
    QStringList texts;
    QStringList cut;
    // One digit per call, so the text and its fit are checked after every tap. FieldTextCut()
    // gives an empty string when it finds no problem; other results are collected and reported
    // together after the text comparison, instead of stopping at the first.
    for (const QChar digit : digits) {
        Keys(QString(digit), screen);
        texts << box->edit()->text();
        const QString problem = FieldTextCut(box->edit(), texts.last());
        if (!problem.isEmpty())
            cut << problem;
    }
    QCOMPARE(texts, shown);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    Keys(QStringLiteral("c"), screen);
    QCOMPARE(box->value(), value);
    QCOMPARE(box->edit()->text(), text);
}

// Each kind of number box, tapped and keyed on the keypad (digits, 'b' backspace, 'c'
// confirm) and ended in each way an entry ends ('t' a second tap on the box, 'v' a tap
// on the page around it, '-' the box's own -1 button, '<' and '>' its -1 and +1 buttons
// clicked without a press, 'd' a drag of the slider's handle by five steps down): what
// the box shows and what it stores after every step.
// Backspace takes the digit out of the number, not only out of the text; however the
// entry ends, what is stored is the number shown, clamped into the range, and then the
// step does its own part. In a window that is not active (the screen after the password
// box, where nothing gave it the activation back) no focus moves with a tap.
void TestEntry::numberBoxKeySequences_data()
{
    // Both lists have one element per key, with 'c' and the other ending keys counted too. stored
    // keeps the last number inside the range while shown goes on: for 0..10000, 1234 stays stored
    // while 12345 and 123456 are on show, and only the end of the entry stores 10000.
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<int>>("stored");

    for (const int width : {1024, 1920}) {
        const QByteArray panel = width == 1024 ? "compact" : "wide";
        // Starts a row and fills its first three columns; the call goes on with the minimum,
        // maximum, held value, keys and the two lists. It returns the reference from addRow(), so
        // the values chained after it land in that same row.
        auto row = [&](const char* kind, const char* what, bool active = true) -> QTestData& {
            return QTest::addRow("%s, %s%s: %s", panel.constData(), kind, active ? "" : ", window not active", what)
                   << width << QString::fromLatin1(kind) << active;
        };
        // "Area" 0..1000.
        row("integer", "1 2 3, backspace, 4 is 124")
            << 0 << 1000 << 20 << "123b4c" << QStringList{"1", "12", "123", "12", "124", "124"}
            << QList<int>{1, 12, 123, 12, 124, 124};
        row("integer", "5 6, backspace is 5")
            << 0 << 1000 << 20 << "56bc" << QStringList{"5", "56", "5", "5"} << QList<int>{5, 56, 5, 5};
        // "prod Times" 0..10000: the backspace makes room for another digit.
        row("integer", "1..6, backspace, 8 ends at the maximum")
            << 0 << 10000 << 20 << "123456b8c"
            << QStringList{"1", "12", "123", "1234", "12345", "123456", "12345", "123458", "10000"}
            << QList<int>{1, 12, 123, 1234, 1234, 1234, 1234, 1234, 10000};
        // 5 is stored; the first backspace empties the field and restores 20; the second finds
        // nothing to remove. The field stays empty rather than showing 20, and 7 then begins a new
        // number.
        row("integer", "emptied by backspace: the value held before, the next digit anew")
            << 0 << 1000 << 20 << "5bb7c" << QStringList{"5", "", "", "7", "7"} << QList<int>{5, 20, 20, 7, 7};
        row("integer", "emptied and confirmed keeps the value held before")
            << 0 << 1000 << 20 << "5bc" << QStringList{"5", "", "20"} << QList<int>{5, 20, 20};
        // A first digit replaces the number, but a first backspace edits it: 20 becomes 2, and 3
        // is then appended to give 23.
        row("integer", "backspace before a digit takes one off the value shown")
            << 0 << 1000 << 20 << "b3c" << QStringList{"2", "23", "23"} << QList<int>{2, 23, 23};
        // The first 5 is under the minimum, so 20 stays stored until 50. After the backspace 50
        // stays stored while 5 is shown, and Confirm goes by the shown 5, which is raised to 10,
        // and not by the stored 50.
        row("integer", "10..100: backspace back below the range, raised at the end")
            << 10 << 100 << 20 << "50bc" << QStringList{"5", "50", "5", "10"} << QList<int>{20, 50, 50, 10};
        row("tenths", "1 2 5, backspace, 7 is 12.7")
            << 0 << 10000 << 20 << "125b7c" << QStringList{"0.1", "1.2", "12.5", "1.2", "12.7", "12.7"}
            << QList<int>{1, 12, 125, 12, 127, 127};
        row("tenths", "backspace after the sixth digit leaves no trailing point")
            << 0 << 10000 << 20 << "125993bc"
            << QStringList{"0.1", "1.2", "12.5", "125.9", "1259.9", "12599.3", "1259.9", "1000"}
            << QList<int>{1, 12, 125, 1259, 1259, 1259, 1259, 10000};
        row("tenths", "backspace before a digit")
            << 0 << 10000 << 20 << "b5c" << QStringList{"0.2", "2.5", "2.5"} << QList<int>{2, 25, 25};
        // The region panel's sensitivity 0..255.
        row("slider", "3 0 0 ends at the maximum")
            << 0 << 255 << 40 << "300c" << QStringList{"3", "30", "300", "255"} << QList<int>{3, 30, 30, 255};
        row("slider", "1..9: four digits taken, the maximum at the end")
            << 0 << 255 << 40 << "123456789c"
            << QStringList{"1", "12", "123", "1234", "1234", "1234", "1234", "1234", "1234", "255"}
            << QList<int>{1, 12, 123, 123, 123, 123, 123, 123, 123, 255};
        row("slider", "3 0 0, backspace is 30")
            << 0 << 255 << 40 << "300bc" << QStringList{"3", "30", "300", "30", "30"} << QList<int>{3, 30, 30, 30, 30};
        row("slider", "1 2, backspace, 5 is 15")
            << 0 << 255 << 40 << "12b5c" << QStringList{"1", "12", "1", "15", "15"} << QList<int>{1, 12, 1, 15, 15};
        row("slider", "emptied and confirmed keeps the value held before")
            << 0 << 255 << 40 << "5bc" << QStringList{"5", "", "40"} << QList<int>{5, 40, 40};

        // "prod Times" 0..10000: a second tap stores the clamped entry, and the new
        // entry starts from it.
        row("integer", "1..6, backspace, 8, a second tap: the maximum")
            << 0 << 10000 << 20 << "123456b8tc"
            << QStringList{"1", "12", "123", "1234", "12345", "123456", "12345", "123458", "10000", "10000"}
            << QList<int>{1, 12, 123, 1234, 1234, 1234, 1234, 1234, 10000, 10000};
        // "filter Size" 1..10.
        row("integer", "1..10: 0, a second tap: the minimum")
            << 1 << 10 << 3 << "0tc" << QStringList{"0", "1", "1"} << QList<int>{3, 1, 1};
        row("integer", "a tap on the page stores the entry")
            << 0 << 1000 << 20 << "1500vc" << QStringList{"1", "15", "150", "1500", "1000", "1000"}
            << QList<int>{1, 15, 150, 150, 1000, 1000};
        // In the active window the tap on -1 also closes the keypad, so the keys end there.
        // Without a focus change the keypad stays open, so that row adds 'c' to close it, and
        // mid() cuts both lists to the number of keys, five or six. 1500 is clamped to 1000 before
        // the step makes it 999.
        for (const bool active : {true, false}) {
            row("integer", "-1 stores the entry, then steps from it", active)
                << 0 << 1000 << 20 << (active ? "1500-" : "1500-c")
                << QStringList{"1", "15", "150", "1500", "999", "999"}.mid(0, active ? 5 : 6)
                << QList<int>{1, 15, 150, 150, 999, 999}.mid(0, active ? 5 : 6);
        }
        // Without a press no tap ends the entry first: the step stores it itself.
        row("integer", "-1 clicked stores the entry, then steps from it")
            << 0 << 1000 << 20 << "1500<c" << QStringList{"1", "15", "150", "1500", "999", "999"}
            << QList<int>{1, 15, 150, 150, 999, 999};
        // Confirm where no focus moves: no focus-out ends the entry, Confirm does.
        row("integer", "Confirm stores the entry", false)
            << 0 << 1000 << 20 << "1500c" << QStringList{"1", "15", "150", "1500", "1000"}
            << QList<int>{1, 15, 150, 150, 1000};
        // The second tap clamps raw 12599 to 10000, shown as 1000. The entry after it is new, so 7
        // replaces that number and shows as 0.7 instead of being appended.
        row("tenths", "a second tap stores the entry, the next digit starts anew")
            << 0 << 10000 << 20 << "12599t7c" << QStringList{"0.1", "1.2", "12.5", "125.9", "1259.9", "1000", "0.7", "0.7"}
            << QList<int>{1, 12, 125, 1259, 1259, 10000, 7, 7};
        row("tenths", "a tap on the page stores the entry")
            << 0 << 10000 << 20 << "12599vc" << QStringList{"0.1", "1.2", "12.5", "125.9", "1259.9", "1000", "1000"}
            << QList<int>{1, 12, 125, 1259, 1259, 10000, 10000};
        // The region panel's sensitivity 0..255.
        row("slider", "2 9 9, a second tap: the maximum")
            << 0 << 255 << 40 << "299tc" << QStringList{"2", "29", "299", "255", "255"}
            << QList<int>{2, 29, 29, 255, 255};
        row("slider", "3 0 0, a tap on the view: the maximum")
            << 0 << 255 << 40 << "300vc" << QStringList{"3", "30", "300", "255", "255"}
            << QList<int>{3, 30, 30, 255, 255};
        // 299 is shown while 29 is stored. The step must start from the clamped entry, 255 - 1 =
        // 254; starting from the stored value would give 28.
        for (const bool active : {true, false}) {
            row("slider", "-1 stores the entry, then steps from it", active)
                << 0 << 255 << 40 << (active ? "299-" : "299-c")
                << QStringList{"2", "29", "299", "254", "254"}.mid(0, active ? 4 : 5)
                << QList<int>{2, 29, 29, 254, 254}.mid(0, active ? 4 : 5);
        }
        row("slider", "-1 clicked stores the entry, then steps from it")
            << 0 << 255 << 40 << "299<c" << QStringList{"2", "29", "299", "254", "254"}
            << QList<int>{2, 29, 29, 254, 254};
        row("slider", "+1 clicked stores the entry, then steps from it")
            << 0 << 255 << 40 << "12>c" << QStringList{"1", "12", "13", "13"} << QList<int>{1, 12, 13, 13};
        row("slider", "Confirm stores the entry", false)
            << 0 << 255 << 40 << "299c" << QStringList{"2", "29", "299", "255"} << QList<int>{2, 29, 29, 255};
        row("slider", "a drag of the handle stores the entry, then drags from it")
            << 0 << 255 << 40 << "299dc" << QStringList{"2", "29", "299", "250", "250"}
            << QList<int>{2, 29, 29, 250, 250};
    }
}

// Taps the box once, then plays the keys one at a time and notes the shown text and the stored
// value after each. One body serves EditBox and Slider: either box or slider is set, the other
// stays null, and the lambdas choose by slider.
void TestEntry::numberBoxKeySequences()
{
    QFETCH(int, screenWidth);
    QFETCH(QString, kind);
    QFETCH(bool, active);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, held);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, stored);

    KitRig rig(screenWidth, screenWidth == 1024 ? 768 : 1080, 1);
    Screen screen;
    EditBox* box = nullptr;
    Slider* slider = nullptr;
    if (kind == QLatin1String("slider")) {
        slider = new Slider(min, max, 1, held, &screen.window, QStringLiteral("Sensitivity"));
        slider->setGeometry(10, 100, screenWidth == 1024 ? 600 : screenWidth / 2 + 25, screenWidth == 1024 ? 40 : 45);
    } else {
        const bool tenths = kind == QLatin1String("tenths");
        box = new EditBox(min, max, &screen.window, QStringLiteral("Area"), QString(), tenths ? 2 : 0, tenths ? 10 : 1);
        box->move(20, 20);
        box->setValue(held);
    }
    QVERIFY(screen.Show());
    // Declared outside the if so that it lives to the end of the test. As the active window it
    // keeps the screen inactive, so taps on the screen move no focus; destroyed early, it could
    // give the activation back.
    QWidget other;
    if (!active) {
        other.setGeometry(gShowW - 50, gShowH - 50, 40, 40);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    auto shows = [&] { return slider ? slider->ShownText() : box->edit()->text(); };
    auto value = [&] { return slider ? slider->value() : box->value(); };
    // Finds a step button by its caption among the children and gives null when there is none,
    // which the caller checks before use. The cast gives both branches of the conditional one
    // type, QWidget*.
    auto stepButton = [&](const char* caption) {
        for (ColorButton* b : (slider ? static_cast<QWidget*>(slider) : box)->findChildren<ColorButton*>())
            if (b->text() == QLatin1String(caption))
                return b;
        return static_cast<ColorButton*>(nullptr);
    };
    // The slider paints its value box itself, so there is no child widget to tap; the click goes
    // to the slider at the centre of ValueBox().
    auto tapBox = [&] {
        if (slider)
            QTest::mouseClick(slider, Qt::LeftButton, {}, slider->ValueBox().center());
        else
            Tap(box->edit());
    };
    // The handle as the screen shows it, dragged by five steps down.
    auto drag = [&] {
        // The repaint brings HandleRect() up to the current value. dx then grows leftwards until
        // its share of the range, cut to whole steps, is -5: with a span of 302 px and a range of
        // 255, -5 px gives -4.2, cut to -4, and -6 px gives -5.07, cut to -5.
        slider->repaint();
        const QPoint from = slider->HandleRect().center();
        const float range = float(slider->maximum() - slider->minimum());
        int dx = 0;
        while (int(std::trunc(float(dx) / float(slider->FillSpan()) * range)) > -5)
            --dx;
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        QTest::mouseMove(slider, from + QPoint(dx, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(dx, 0));
    };

    tapBox();
    QVERIFY(gpNumPad->isVisible());
    QStringList texts;
    QList<int> values;
    for (const QChar key : keys) {
        if (key == 't') {
            tapBox();
        } else if (key == 'v') {
            QTest::mouseClick(&screen.window, Qt::LeftButton, {}, QPoint(gShowW - 30, gShowH - 30));
        } else if (key == '-' || key == '<' || key == '>') {
            // '-' and '<' use the same button. Tap() sends a press, which ends the entry first
            // where focus can move; click() triggers the button without one, so the step has to
            // store the entry itself. QVERIFY leaves the test if the button is missing.
            ColorButton* step = stepButton(key == '>' ? "+ 1" : "- 1");
            QVERIFY(step);
            if (key == '-')
                Tap(step);
            else
                step->click();
        } else if (key == 'd') {
            drag();
        } else {
            Keys(QString(key), screen);
        }
        texts << shows();
        values << value();
    }
    QCOMPARE(texts, shown);
    QCOMPARE(values, stored);
    QVERIFY(!gpNumPad->isVisible());
    // Where no focus moves, the field stays the keypads' one.
    if (active)
        QVERIFY(!KitWindow::CurEdit());
    // Checked in both kinds of window: CurEdit() may stay set where no focus moves, but no entry
    // may stay open.
    QVERIFY(!NumberField::OpenEntry());
}

// The slider's value box is painted by the slider; its keypad opens at that box as at a
// field: below it, above it near the screen's bottom, in the slider's parent.
void TestEntry::sliderKeypadOpensAtItsValueBox_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<bool>("low");
    for (const int width : {1024, 1920}) {
        const QByteArray panel = width == 1024 ? "compact" : "wide";
        QTest::addRow("%s, high on the view: below", panel.constData()) << width << false;
        QTest::addRow("%s, near the bottom: above", panel.constData()) << width << true;
    }
}

void TestEntry::sliderKeypadOpensAtItsValueBox()
{
    QFETCH(int, screenWidth);
    QFETCH(bool, low);
    const int screenHeight = screenWidth == 1024 ? 768 : 1080;
    KitRig rig(screenWidth, screenHeight, 1);
    Screen screen;
    // The view stands between the window and the slider, so the parent check can tell the slider's
    // own parent from the top-level window.
    auto* view = new QWidget(&screen.window);
    view->setGeometry(0, 0, screenWidth, screenHeight);
    const int h = screenWidth == 1024 ? 40 : 45;
    auto* slider = new Slider(0, 255, 1, 40, view, QStringLiteral("Sensitivity"));
    slider->setGeometry(300, low ? screenHeight - 2 * h : 150, screenWidth == 1024 ? 600 : screenWidth / 2 + 25, h);
    QVERIFY(screen.Show());

    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->ValueBox().center());
    QVERIFY(gpNumPad->isVisible());
    QCOMPARE(gpNumPad->parentWidget(), view);
    // ValueBox() is in the slider's coordinates and the keypad's geometry in the view's. Adding
    // slider->pos() brings the box into the same system before the two are compared.
    const QRect box = slider->ValueBox().translated(slider->pos());
    const QRect pad = gpNumPad->geometry();
    QVERIFY2(!pad.intersects(box), qPrintable(QStringLiteral("keypad %1,%2 over the box %3,%4")
                                                  .arg(pad.x()).arg(pad.y()).arg(box.x()).arg(box.y())));
    QCOMPARE(pad.x(), box.x());
    // Below means 5 px under the box. Above is that same place moved up by the keypad's height and
    // 45 px, so the keypad ends 40 px over the lower edge of the box.
    const int below = box.y() + box.height() + 5;
    QCOMPARE(pad.y(), low ? below - pad.height() - 45 : below);
    Keys(QStringLiteral("7c"), screen);
    QCOMPARE(slider->value(), 7);
}

void TestEntry::sliderValueShowsWhole_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("max");
    for (const int width : {1024, 1920}) {
        const QByteArray panel = width == 1024 ? "compact" : "wide";
        for (const int max : {255, 1000, 5000, 99999})
            QTest::addRow("%s, 0..%d", panel.constData(), max) << width << max;
    }
}

// The widest entry a slider takes (every digit an 8, as many as it takes) is painted
// inside its value box.
void TestEntry::sliderValueShowsWhole()
{
    QFETCH(int, screenWidth);
    QFETCH(int, max);
    KitRig rig(screenWidth, screenWidth == 1024 ? 768 : 1080, 1);
    Screen screen;
    auto* slider = new Slider(0, max, 1, 0, &screen.window, QStringLiteral("Min Area"));
    slider->setGeometry(10, 100, screenWidth == 1024 ? 600 : screenWidth / 2 + 25, screenWidth == 1024 ? 40 : 45);
    QVERIFY(screen.Show());
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->ValueBox().center());
    QVERIFY(gpNumPad->isVisible());
    // Eight taps are more than any of the maxima allows: 99999 takes six. The entry therefore
    // fills up to its limit, which the size check confirms as one digit more than the maximum has.
    Keys(QStringLiteral("88888888"), screen);
    const QString shown = slider->ShownText();
    QCOMPARE(shown.size(), QString::number(max).size() + 1);
    const int px = QFontMetrics(slider->ValueFont(shown)).horizontalAdvance(shown);
    QVERIFY2(px <= slider->ValueBox().width() - 2,
             qPrintable(QStringLiteral("\"%1\" needs %2 px in a box %3 px wide").arg(shown).arg(px).arg(slider->ValueBox().width())));
}

// Field and position are in the container's coordinates, and clear says whether the keypad ends up
// beside the field and not on it. In the first row the field ends at 245 + 50 = 295, and a gap of
// 5 gives y 300. The rows go from the preferred place below to the last resort, over the field.
void TestEntry::keypadPlacement_data()
{
    QTest::addColumn<QRect>("field");
    QTest::addColumn<QSize>("container");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("clear");
    // Large screen 1280 x 1024, numeric keypad 427 x 230.
    QTest::newRow("below the field") << QRect(100, 245, 200, 50) << QSize(1280, 1024) << QPoint(100, 300) << true;
    QTest::newRow("pushed left to the right edge")
        << QRect(1000, 245, 200, 50) << QSize(1280, 1024) << QPoint(853, 300) << true;
    // Below would be y 760 and end at 990, past 1024 - 49 = 975. Going up by 230 + 45 gives 485,
    // with the lower edge at 715, above the field's 725.
    QTest::newRow("above a thin field when it would reach the lowest 49 px")
        << QRect(100, 725, 200, 30) << QSize(1280, 1024) << QPoint(100, 760 - 230 - 45) << true;
    // Here 485 would end at 715, inside a field that starts at 705, so the place is taken from the
    // field's top instead: 705 - 5 - 230 = 470.
    QTest::newRow("above a tall field, clear of it")
        << QRect(100, 705, 200, 50) << QSize(1280, 1024) << QPoint(100, 705 - 5 - 230) << true;
    QTest::newRow("pulled up into a short container: above instead")
        << QRect(100, 245, 200, 50) << QSize(600, 400) << QPoint(100, 10) << true;
    // With the gap the top would be 232 - 5 - 230 = -3, so the gap is given up: 232 - 230 = 2.
    QTest::newRow("only room above, without the gap")
        << QRect(100, 232, 200, 50) << QSize(600, 300) << QPoint(100, 2) << true;
    // Neither 155 + 230 nor 100 - 230 fits in a height of 300. To the right x is 100 + 200 + 5 =
    // 305, and y is held at 300 - 230 = 70.
    QTest::newRow("no room above or below: right of it")
        << QRect(100, 100, 200, 50) << QSize(900, 300) << QPoint(305, 70) << true;
    QTest::newRow("no room above, below or right: left of it")
        << QRect(600, 100, 200, 50) << QSize(900, 300) << QPoint(168, 70) << true;
    QTest::newRow("never left of the container") << QRect(100, 20, 150, 50) << QSize(300, 600) << QPoint(0, 75)
                                                 << true;
    // No side has room, so the keypad is only kept inside the container: x 450 - 427 = 23 and y
    // 300 - 230 = 70, over a field that spans 50 to 150 in height.
    QTest::newRow("no room anywhere: over the field")
        << QRect(50, 50, 300, 100) << QSize(450, 300) << QPoint(23, 70) << false;
}

void TestEntry::keypadPlacement()
{
    QFETCH(QRect, field);
    QFETCH(QSize, container);
    QFETCH(QPoint, expected);
    QFETCH(bool, clear);
    KitRig rig(1280, 1024);
    // Starts as the opposite of the expected flag, so the test fails if KeypadPosition() does not
    // write it.
    bool leftClear = !clear;
    QCOMPARE(Edit::KeypadPosition(field, gpNumPad->size(), container, &leftClear), expected);
    QCOMPARE(leftClear, clear);
}

void TestEntry::keypadOverItsFieldShowsWhatIsTyped_data()
{
    QTest::addColumn<bool>("password");
    QTest::newRow("number") << false;
    QTest::newRow("password") << true;
}

// A dialog too small for the keypad beside its field: the keypad lies over the field and
// shows what is typed; opened for a field with room, it has its own size again.
void TestEntry::keypadOverItsFieldShowsWhatIsTyped()
{
    QFETCH(bool, password);
    KitRig rig(1280, 1024);
    Screen screen;
    const QSize pad = gpNumPad->size();
    auto* dialog = new QWidget(&screen.window);
    // Dialog and field have the sizes of the last placement row, so the keypad finds no room on
    // any side.
    dialog->setGeometry(300, 300, 450, 300);
    auto* covered = new Edit(5, dialog, 1);
    covered->setGeometry(50, 50, 300, 100);
    if (password)
        covered->setEchoMode(QLineEdit::Password);
    auto* roomy = new Edit(5, &screen.window, 1);
    roomy->setGeometry(20, 20, 200, 50);
    QVERIFY(screen.Show());

    Tap(covered);
    QVERIFY(gpNumPad->isVisible());
    QCOMPARE(gpNumPad->parentWidget(), dialog);
    QVERIFY(gpNumPad->geometry().intersects(covered->geometry()));
    auto* echo = gpNumPad->Echo();
    QVERIFY(echo->isVisible());
    Keys(QStringLiteral("42"), screen);
    QCOMPARE(covered->text(), QStringLiteral("42"));
    // displayText() is the masked text of a password field, so the echo line must follow that and
    // not show the digits. For the number field it has to be 42 itself.
    QCOMPARE(echo->text(), covered->displayText());
    QCOMPARE(echo->text(), password ? covered->displayText() : QStringLiteral("42"));
    // The echo line lies above the keys, none of them under it.
    for (QPushButton* key : gpNumPad->findChildren<QPushButton*>())
        QVERIFY(!key->geometry().intersects(echo->geometry()));
    QVERIFY(gpNumPad->rect().contains(gpNumPad->DigitKey(0)->geometry()));

    Tap(roomy);
    QVERIFY(gpNumPad->isVisible());
    QVERIFY(!echo->isVisible());
    QCOMPARE(gpNumPad->size(), pad);
    QVERIFY(!gpNumPad->geometry().intersects(roomy->geometry()));
    QCOMPARE(gpNumPad->DigitKey(1)->pos(), QPoint(5, 5));
}

void TestEntry::returnKeyOpensAndClosesTheKeypad()
{
    KitRig rig;
    Screen screen;
    auto* edit = new Edit(5, &screen.window, 1);
    edit->setGeometry(20, 20, 200, 50);
    edit->setText(QStringLiteral("42"));
    QVERIFY(screen.Show());
    // setFocus() alone makes the field the current one; the first Return opens the keypad and the
    // second closes it and clears CurEdit(). The text stays 42 because opening types nothing. The
    // keypad takes the field's x, and its y is 20 + 50 + 5 = 75.
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    QCOMPARE(KitWindow::CurEdit(), edit);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(gpNumPad->isVisible());
    QCOMPARE(gpNumPad->parentWidget(), &screen.window);
    QCOMPARE(gpNumPad->pos(), QPoint(20, 75));
    QCOMPARE(edit->text(), QStringLiteral("42"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!gpNumPad->isVisible());
    QVERIFY(!KitWindow::CurEdit());
}

void TestEntry::passwordFieldIsEmptiedOnTap()
{
    KitRig rig;
    Screen screen;
    auto* edit = new Edit(5, &screen.window, 1);
    edit->setEchoMode(QLineEdit::Password);
    edit->setGeometry(20, 20, 200, 50);
    edit->setText(QStringLiteral("secret"));
    QVERIFY(screen.Show());
    Tap(edit);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(edit->placeholderText(), QStringLiteral("Password:"));
    QVERIFY(gpNumPad->isVisible());
    Keys(QStringLiteral("27"), screen);
    QCOMPARE(edit->text(), QStringLiteral("27"));
}

// The password box closed over a screen with a number field (the I/O page behind the
// service code). Where nothing activates the screen again when the box goes (X without
// a window manager: the first tap does), the first tap on the field gives it the focus
// only in its window and no focus-in: that tap opens its keypad all the same.
void TestEntry::focusedFieldOpensItsKeypadAfterThePasswordBox()
{
    KitRig rig(1024, 768);
    Screen screen;
    auto* box = new EditBox(0, 10000, &screen.window, QStringLiteral("I-Time"), QStringLiteral("s"), 2, 1);
    box->move(20, 20);
    QVERIFY(screen.Show());

    gpPasswordBox->show();
    QVERIFY(QTest::qWaitForWindowActive(gpPasswordBox));
    Tap(gpPasswordBox->PasswordEdit());
    QVERIFY(gpNumPad->isVisible());
    Keys(QStringLiteral("2716c"), screen);
    QTRY_VERIFY(!gpPasswordBox->isVisible());
    // Where this platform gave the screen its activation back, another window takes it.
    QWidget other;
    // This makes the state the test is about certain on platforms that reactivate the screen by
    // themselves. The check after it stops the test if the screen is still active, since the tap
    // would then bring a focus-in and prove nothing about the other way.
    if (QApplication::activeWindow() == &screen.window) {
        other.setGeometry(gShowW - 50, gShowH - 50, 40, 40);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    QVERIFY(QApplication::activeWindow() != &screen.window);

    Tap(box->edit());
    QVERIFY(gpNumPad->isVisible());
    QCOMPARE(gpNumPad->parentWidget(), &screen.window);
    Keys(QStringLiteral("7"), screen);
    QCOMPARE(box->edit()->text(), QStringLiteral("7"));
    QCOMPARE(box->value(), 7);
}

void TestEntry::fullKeyboardPages()
{
    KitRig rig;
    Screen screen;
    // With 6 as its first argument the field opens the full keyboard, where the fields made with 5
    // open the numeric one.
    auto* edit = new Edit(6, &screen.window, 1);
    edit->setGeometry(20, 20, 300, 50);
    edit->setText(QStringLiteral("ab"));
    QVERIFY(screen.Show());
    Tap(edit);
    QVERIFY(gpNumCharPad->isVisible());
    QVERIFY(!gpNumPad->isVisible());
    // A key is fixed by its index while its caption depends on the page: key 11 is Q, then q. The
    // caption checks between the taps prove which page is on.
    auto key = [](int i) { return gpNumCharPad->key(i); };
    QCOMPARE(key(11)->text(), QStringLiteral("Q"));
    Tap(key(11));                                    // Q
    Tap(key(NumCharInput::kCaseToggle));              // lower case
    Tap(key(21));                                    // a
    Tap(key(NumCharInput::kSymbolToggle));            // symbols
    QCOMPARE(key(15)->text(), QStringLiteral("\\"));
    Tap(key(15));                                    // backslash
    Tap(key(NumCharInput::kCaseToggle));              // the case toggle leaves the symbols: lower case
    QCOMPARE(key(11)->text(), QStringLiteral("q"));
    Tap(key(0));                                     // 1
    Tap(key(NumCharInput::kBackspace));
    Tap(key(NumCharInput::kConfirm));
    // Text is appended: the full keyboard keeps what the field held.
    QCOMPARE(edit->text(), QStringLiteral("abQa\\"));
    QVERIFY(!gpNumCharPad->isVisible());
    QVERIFY(edit->hasFocus());
    // Shown again, it starts on the capitals.
    gpNumCharPad->show();
    QCOMPARE(key(11)->text(), QStringLiteral("Q"));
    QCOMPARE(key(NumCharInput::kSymbolToggle)->text(), QStringLiteral("symbol"));
}

void TestEntry::ipOctets_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");  // textchange signals: one per character that changed an octet
    // The groups pass through 1, 19, 192, then 1, 16, 168, then 1, then 2 and 20: 3 + 3 + 1 + 2 =
    // 9 changes.
    QTest::newRow("whole address") << "0.0.0.0" << "192.168.1.20" << "192.168.1.20" << 9;
    // Going from 10 to 10 still counts twice, through 1 and 10; the second octet changes once,
    // from 1 to 0. Octets without a group keep 2 and 3.
    QTest::newRow("partial address changes only its octets") << "10.1.2.3" << "10.0" << "10.0.2.3" << 3;
    QTest::newRow("leading zeros and values above 255") << "0.0.0.0" << "010.300.7.9" << "10.255.7.9" << 10;
    QTest::newRow("groups after the fourth overwrite it") << "0.0.0.0" << "1.2.3.4.5" << "1.2.3.5" << 5;
    QTest::newRow("letters read as 0") << "0.0.0.0" << "1.x.3.4" << "1.0.3.4" << 5;
}

void TestEntry::ipOctets()
{
    QFETCH(QString, before);
    QFETCH(QString, load);
    QFETCH(QString, after);
    QFETCH(int, changes);
    KitRig rig;
    EditIP ip(QStringLiteral("IP"), nullptr);
    ip.setTextIP(before);
    QSignalSpy spy(&ip, &EditIP::textchange);
    ip.setTextIP(load);
    QCOMPARE(ip.getTextIP(), after);
    QCOMPARE(spy.size(), changes);
    QCOMPARE(spy.last().at(0).toString(), after);
}

void TestEntry::ipOctetTypingAndDot()
{
    KitRig rig;
    Screen screen;
    auto* ip = new EditIP(QStringLiteral("IP"), &screen.window);
    ip->setGeometry(20, 20, 700, 80);
    ip->setTextIP(QStringLiteral("192.168.1.20"));
    QVERIFY(screen.Show());

    // Tap and leave: the octet keeps 20.
    Tap(ip->octet(3));
    QVERIFY(gpNumPad->isVisible());
    QCOMPARE(gpNumPad->parentWidget(), &screen.window);  // flag 8: the field's parent
    Keys(QStringLiteral("c"), screen);
    QCOMPARE(ip->getTextIP(), QStringLiteral("192.168.1.20"));

    // Typing 3, 0, 0 shows 3, 30, then 255.
    Tap(ip->octet(2));
    QStringList shown;
    // The digit 3 replaces the 1 the octet held. An octet is limited while typing: 300 turns into
    // 255 at the third digit, where an EditBox shows the larger number until the entry ends.
    for (const QString& d : {QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0")}) {
        Keys(d, screen);
        shown << ip->octet(2)->text();
    }
    QCOMPARE(shown, (QStringList{"3", "30", "255"}));

    // '.' in octet 2 writes 0 into octet 3 and moves there; in octet 3 nothing special.
    QTest::keyClick(ip->octet(2), Qt::Key_Period);
    QCOMPARE(ip->octet(3)->text(), QStringLiteral("0"));
    QVERIFY(ip->octet(3)->hasFocus());
    QTest::keyClick(ip->octet(3), Qt::Key_Period);
    QCOMPARE(ip->getTextIP(), QStringLiteral("192.168.255.0"));
}

void TestEntry::sliderGeometryAndDrag()
{
    KitRig rig(1280, 1024);
    Screen screen;
    auto* slider = new Slider(0, 255, 1, 255, &screen.window, QStringLiteral("Sens"));
    slider->setGeometry(0, 100, 800, 60);
    QVERIFY(screen.Show());
    // 482 px of the width go to the other parts, which leaves a track of 318; the fill may use 302
    // of it and starts 9 px in. At the maximum the handle therefore stands at 407 + 9 + 302.
    QCOMPARE(slider->TrackWidth(), 800 - 482);
    QCOMPARE(slider->FillOffset(), 9);
    QCOMPARE(slider->FillSpan(), 302);
    slider->repaint();
    QCOMPARE(slider->HandleRect().x(), 407 + 9 + 302);

    // Moves shorter than one step add up until they make one (302 px span / 255 steps).
    slider->setValue(100);
    slider->repaint();
    const int hx = slider->HandleRect().x();
    QSignalSpy spy(slider, &QAbstractSlider::valueChanged);
    // One pixel is 255 / 302 = 0.84 of a step, so the first move changes nothing and the second
    // one, to the same point, adds nothing. The third makes 1.69, cut to one step. If each move
    // dropped its remainder, a slow drag would never leave 100.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(hx + 5, 30));
    QTest::mouseMove(slider, QPoint(hx + 5 + 1, 30));
    QTest::mouseMove(slider, QPoint(hx + 5 + 1, 30));
    QCOMPARE(slider->value(), 100);
    QTest::mouseMove(slider, QPoint(hx + 5 + 2, 30));
    QCOMPARE(slider->value(), 101);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(hx + 5 + 2, 30));
    QCOMPARE(spy.size(), 1);

    // A slider too narrow for a fill span: dragging changes nothing and never divides by 0.
    slider->resize(492, 60);
    QVERIFY(slider->FillSpan() <= 9);
    slider->resize(482, 60);
    QCOMPARE(slider->FillSpan(), 0);
    slider->repaint();
    const int nx = slider->HandleRect().x();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(nx, 30));
    QTest::mouseMove(slider, QPoint(nx + 50, 30));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(nx + 50, 30));
    QCOMPARE(slider->value(), 101);
}

void TestEntry::sliderTypedValue()
{
    KitRig rig(1280, 1024);
    Screen screen;
    auto* slider = new Slider(0, 255, 1, 40, &screen.window, QStringLiteral("Sens"));
    slider->setGeometry(0, 100, 800, 60);
    QVERIFY(screen.Show());
    // Unlike EditBox, which emits on Confirm even with the same value, the slider's valueChanged
    // comes only with a real change, so a tap followed by Confirm gives no signal.
    QSignalSpy spy(slider, &QAbstractSlider::valueChanged);

    // A tap on the value box and away again: the value stays, nothing is re-run.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(280, 30));
    QVERIFY(gpNumPad->isVisible());
    Keys(QStringLiteral("c"), screen);
    QCOMPARE(slider->value(), 40);
    QCOMPARE(spy.size(), 0);

    // Typing 300: 3, 30, and at the end the maximum; nothing out of range on the way.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(280, 30));
    // 300 is over 255, so the third digit emits nothing and Confirm sends the maximum.
    Keys(QStringLiteral("300c"), screen);
    QCOMPARE(slider->value(), 255);
    QCOMPARE(Values(spy), (QList<int>{3, 30, 255}));
}

QTEST_MAIN(TestEntry)
#include "test_entry.moc"
