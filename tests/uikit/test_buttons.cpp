// Held buttons repeat on a stepped clock; caption sizes of buttons and check boxes; the
// combo box's press signal.

#include "core/wizardpara.h"
#include "support/kitrig.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"
#include "uikit/kitmetrics.h"
#include "uikit/typecom.h"

#include <QSignalSpy>
#include <QtTest>

// Checks captions, held-button repeats, press signals and style sheets of the kit's widgets
// through what they show and emit. Each test builds a KitRig before its first widget, as the rig
// stands for the screen's size and language; declared first, it is also destroyed last. The repeat
// tests add a FakeRepeatClock and move time on by hand with advance(), so no test waits for a real
// repeat. The two size tests take their rows from the _data slots that Qt Test runs before them.
class TestButtons : public QObject {
    Q_OBJECT
private slots:
    void heldStepButtonRepeats();
    void repeatStopsAtTheLimitAndOnRelease();
    void captionSizes_data();
    void captionSizes();
    void checkBoxCaptionFits_data();
    void checkBoxCaptionFits();
    void comboBoxReportsEveryPress();
    void editFocusFrame();
};

void TestButtons::heldStepButtonRepeats()
{
    KitRig rig;
    FakeRepeatClock clock;
    QWidget screen;
    auto* box = new EditBox(0, 1000, &screen, QStringLiteral("Delay"), QString(), 0, 1);
    box->setValue(0);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // The step buttons are found by their order among the children, so the caption check that
    // follows guards the index: a button added or moved in EditBox fails here, not later with odd
    // values.
    auto* plusOne = box->findChildren<ColorButton*>().at(2);
    QCOMPARE(plusOne->text(), QStringLiteral("+ 1"));
    QVERIFY(plusOne->repeats());

    QTest::mousePress(plusOne, Qt::LeftButton);
    QList<int> seen;
    // The comma runs advance() before the value is read. The running times are 299, 300, 349, 350,
    // 400 and 500 ms, so steps fall due at 300, 350, 400, 450 and 500, which gives 5 at the end.
    for (int ms : {299, 1, 49, 1, 50, 100})
        clock.advance(ms), seen << box->value();
    // Nothing before 300 ms, then one step every 50 ms.
    QCOMPARE(seen, (QList<int>{0, 1, 1, 2, 3, 5}));
    QTest::mouseRelease(plusOne, Qt::LeftButton);
    QCOMPARE(box->value(), 6);  // the release is a click of its own
    clock.advance(500);
    QCOMPARE(box->value(), 6);
}

void TestButtons::repeatStopsAtTheLimitAndOnRelease()
{
    KitRig rig;
    FakeRepeatClock clock;
    QWidget screen;
    // Type 2 with scale 10 shows a tenth of the stored value, so + 0.5 adds 5: 300 ms gives 5, 350
    // ms gives the maximum 10, shown as 1, and the rest of the second may not pass it.
    auto* box = new EditBox(0, 10, &screen, QStringLiteral("Delay"), QString(), 2, 10);
    box->setValue(0);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* plusFive = box->findChildren<ColorButton*>().at(3);
    QCOMPARE(plusFive->text(), QStringLiteral("+ 0.5"));
    QSignalSpy spy(box, &EditBox::valueChanged);
    QTest::mousePress(plusFive, Qt::LeftButton);
    clock.advance(1000);
    QCOMPARE(box->value(), 10);
    QCOMPARE(box->edit()->text(), QStringLiteral("1"));
    QCOMPARE(spy.last().at(0).toInt(), 10);
    // A button hidden while held stops repeating.
    plusFive->hide();
    // Counted after hide(), so only a repeat that runs on could raise it.
    const int ticks = spy.size();
    clock.advance(1000);
    QCOMPARE(spy.size(), ticks);
}

void TestButtons::captionSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lan");
    QTest::addColumn<int>("pixels");
    QTest::newRow("small, simplified Chinese") << 1024 << 3 << 0 << 16;
    QTest::newRow("small, kind 4, English") << 1024 << 4 << 1 << 13;
    QTest::newRow("large, simplified Chinese") << 1280 << 3 << 0 << 27;
    QTest::newRow("large, English shrinks") << 1280 << 3 << 1 << 22;
    QTest::newRow("large, traditional Chinese") << 1280 << 3 << 2 << 22;
    QTest::newRow("large, kind 4") << 1920 << 4 << 0 << 33;
    QTest::newRow("large, kind 4, English") << 1920 << 4 << 1 << 30;
}

void TestButtons::captionSizes()
{
    QFETCH(int, width);
    QFETCH(int, kind);
    QFETCH(int, lan);
    QFETCH(int, pixels);
    // The height stays 768 in every row, so only width, kind and language can move the size: with
    // kind 3 at 1280, language 0 gives 27 and languages 1 and 2 give 22.
    KitRig rig(width, 768, lan);
    ColorButton button(QStringLiteral("OK"), nullptr, kind);
    QCOMPARE(button.captionPixelSize(), pixels);
}

void TestButtons::checkBoxCaptionFits_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("lines");
    const QString english = QStringLiteral("Output when the mold cavity is NG and release it at a scheduled time");
    const QString chinese = QStringLiteral("模腔NG时输出并定时释放模腔NG时输出并定时释放");
    const QString longer = QStringLiteral("Cut the clamping at fixed time after mold ok");
    QTest::newRow("small, fits") << 1024 << QSize(315, 21) << QStringLiteral("Use Log") << 14 << 1;
    QTest::newRow("small, narrower size") << 1024 << QSize(315, 21) << longer << 12 << 1;
    QTest::newRow("small, two lines where the row has their height") << 1024 << QSize(315, 38) << english << 12 << 2;
    QTest::newRow("small, one line cut where it has not") << 1024 << QSize(315, 21) << english << 12 << 1;
    QTest::newRow("small, Chinese broken between characters") << 1024 << QSize(200, 38) << chinese << 12 << 2;
    QTest::newRow("large, two lines") << 1920 << QSize(420, 54)
                                      << QStringLiteral("Ignore alarm point password protection") << 22 << 2;
    QTest::newRow("large, too long for two lines") << 1920 << QSize(120, 54) << english << 22 << 1;
}

// A caption too wide for its box takes the narrower size, then two lines where the box
// has their height; each line fits, the words stay whole, and a wider box takes the
// caption back on one line.
void TestButtons::checkBoxCaptionFits()
{
    QFETCH(int, screenWidth);
    QFETCH(QSize, size);
    QFETCH(QString, caption);
    QFETCH(int, pixels);
    QFETCH(int, lines);
    KitRig rig(screenWidth, 768);
    CheckBox box(nullptr, caption);
    box.resize(size);
    box.show();
    QCOMPARE(box.font().pixelSize(), pixels);
    QCOMPARE(box.text().count(QLatin1Char('\n')) + 1, lines);
    // Spaces and breaks are dropped on both sides because a break may replace a space or stand
    // between two Chinese characters. What is left must match, so text() keeps the whole caption
    // even in the rows that end on one cut line.
    QCOMPARE(QString(box.text()).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
             QString(caption).remove(QLatin1Char(' ')));
    if (lines == 2) {
        QVERIFY(box.sizeHint().width() <= size.width() && box.sizeHint().height() <= size.height());
        box.resize(4000, size.height());
        QCOMPARE(box.text(), caption);
    }
}

void TestButtons::comboBoxReportsEveryPress()
{
    KitRig rig;
    QWidget screen;
    auto* combo = new ComboBox(&screen);
    combo->addItems({QStringLiteral(" 4 "), QStringLiteral(" 9 ")});
    combo->setStyleSheet(QStringLiteral("QComboBox{color:red;}"));
    combo->setItemHeight(50);
    // setItemHeight() leaves only its own rules: the colour set just before is gone, and 50
    // appears as the item height.
    QCOMPARE(combo->styleSheet(),
             QStringLiteral("QComboBox QAbstractItemView::item{height:50px;}QComboBox::tab-bar{border-width:0px;}"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QSignalSpy spy(combo, &ComboBox::clicked);
    QTest::mousePress(combo, Qt::LeftButton);
    QTest::mouseRelease(combo, Qt::LeftButton);
    // A press opens the popup; closing it lets the second press start from a closed box, so two
    // presses must give two signals.
    combo->hidePopup();
    QTest::mousePress(combo, Qt::LeftButton);
    QTest::mouseRelease(combo, Qt::LeftButton);
    combo->hidePopup();
    QCOMPARE(spy.size(), 2);
    QVERIFY(!combo->hasFocus());
    QCOMPARE(combo->focusPolicy(), Qt::NoFocus);
}

void TestButtons::editFocusFrame()
{
    KitRig rig;
    Edit edit(5, nullptr, 1);
    QCOMPARE(edit.styleSheet(), QStringLiteral("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px "
                                               "solid #DCE4EC;}QLineEdit:focus{border:2px solid #3498DB;}"));
}

QTEST_MAIN(TestButtons)
#include "test_buttons.moc"
