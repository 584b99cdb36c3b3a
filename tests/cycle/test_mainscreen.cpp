// The main screen's bar and strip: the strip's lamps, names, group, login text and clock
// worked out for both screen classes and the system functions, lamps following the
// input and output words, a tap logging out; the button bar's visibility rules, its
// detection list and capture-mode caption, the logo tap, and the two-minute hide (short
// in the test); the stored simulation image taken only in the processing format.
#include <QtTest>

#include <QLabel>

#include "core/catalogue.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "cycle/buttonbarrules.h"
#include "core/cycleglobals.h"
#include "cycle/indexbutton.h"
#include "cycle/iostatus.h"
#include "cycle/iostriplayout.h"
#include "cycle/simulationframe.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/windowseam.h"
#include "vision/bmpfile.h"
#include "vision/imageglobals.h"

namespace {

// Captions T0 to T17, filled once by initTestCase. The number in a caption tells which entry the
// layout took, so a wrong offset into the list shows up as a wrong text.
QString names[18];

// One bit for each lamp, bit k for lamp k; the default is every lamp off.
struct Word {
    int in = 0;
    int out = 0;
};

// The screen width goes in as an argument, so the layout tests leave gShowW alone. The fixed
// moment makes the clock text predictable; groups, login level and cycle time keep their defaults
// unless a test sets them.
StripInputs Inputs(int showW, const Word& word)
{
    StripInputs in;
    in.showW = showW;
    // The word is captured by value because callers pass temporaries such as {} and the callback
    // is kept in the returned struct; a reference would dangle. With in = 0b0101, k = 2 gives 1
    // and k = 1 gives 0.
    in.state = [word](bool output, int k) { return ((output ? word.out : word.in) >> k) & 1; };
    in.names = names;
    in.now = QDateTime(QDate(2026, 12, 12), QTime(17, 45, 9));
    return in;
}

// Left edges in the order the layout lists its lamps, so comparing with a list checks the order
// and the number of lamps as well as their places.
QList<int> Xs(const StripPicture& pic, bool output)
{
    QList<int> xs;
    for (const auto& lamp : pic.lamps)
        if (lamp.output == output)
            xs << lamp.lamp.x();
    return xs;
}

QList<int> Indexes(const StripPicture& pic, bool output)
{
    QList<int> list;
    for (const auto& lamp : pic.lamps)
        if (lamp.output == output)
            list << lamp.index;
    return list;
}

// The member initialisers save the globals and the destructor puts them back, also when a failed
// check leaves the test early. Declare it before the local WizardPara and the widgets: they are
// then destroyed first, the widgets while gpWPara still points to a live object.
struct ScreenGuard {
    int w = gShowW, h = gShowH;
    WizardPara* para = gpWPara;
    int statistics = gisUseStatistics;
    ~ScreenGuard()
    {
        gShowW = w;
        gShowH = h;
        gpWPara = para;
        gisUseStatistics = statistics;
    }
};

}  // namespace

// Qt Test runs initTestCase first and then the other slots; a slot with a _data partner runs once
// for each row that partner adds.
class TestMainScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stripSmallScreen();
    void stripExtraOutputs();
    void stripMultiDetection_data();
    void stripMultiDetection();
    void stripTexts_data();
    void stripTexts();
    void lampsFollowTheWords();
    void stripTapLogsOut();
    void barVisibility_data();
    void barVisibility();
    void barWidget();
    void barHidesAfterItsTime();
    void simulationFrame_data();
    void simulationFrame();
};

void TestMainScreen::initTestCase()
{
    FillLanStr();
    gLan = 1;
    for (int i = 0; i < 18; ++i)
        names[i] = QString("T%1").arg(i);
}

// Four inputs and four outputs share one row. Lamps are 30 wide with a step of 35, and the first
// output stands 50 after the last input: 112 + 50 = 162.
void TestMainScreen::stripSmallScreen()
{
    WizardPara p;
    p.system_function = 0;
    p.enable_stop_not_alarm = p.enable_separate_ok_ng = 0;
    const StripPicture pic = LayOutStrip(p, Inputs(1024, {}));
    QCOMPARE(pic.height, 50);
    QCOMPARE(Xs(pic, false), (QList<int>{7, 42, 77, 112}));
    QCOMPARE(Xs(pic, true), (QList<int>{162, 197, 232, 267}));
    for (const auto& lamp : pic.lamps) {
        QCOMPARE(lamp.lamp.y(), 5);
        QCOMPARE(lamp.lamp.size(), QSize(30, 40));
        // The name lies inside the lamp, flush with its lower edge: 33 + 12 equals 5 + 40.
        QCOMPARE(lamp.nameBox, QRect(lamp.lamp.x(), 33, 30, 12));
        // Input and output captions share one list; in this function the outputs start at entry 4,
        // so output 2 shows T6.
        QCOMPARE(lamp.name, names[lamp.output ? 4 + lamp.index : lamp.index]);
    }
    // The date and cycle time at their fixed place, below a small strip.
    QCOMPARE(pic.clockAt, QPoint(1150, 155));
}

// The separate OK/NG setting alone adds outputs 4 to 7. Their captions are fixed texts and not
// entries of the names list.
void TestMainScreen::stripExtraOutputs()
{
    WizardPara p;
    p.system_function = 0;
    p.enable_stop_not_alarm = 0;
    p.enable_separate_ok_ng = 1;
    const StripPicture pic = LayOutStrip(p, Inputs(1280, {}));
    QCOMPARE(Indexes(pic, true), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QStringList extra;
    for (const auto& lamp : pic.lamps)
        if (lamp.output && lamp.index >= 4)
            extra << lamp.name;
    QCOMPARE(extra, (QStringList{" N 1 ", " N 2 ", " N 3 ", " N 4 "}));
    // Large screen, one row: lamps 70 x 80 at y 95, names at y 157.
    QCOMPARE(pic.lamps.first().lamp, QRect(7, 95, 70, 80));
    // As on the small screen the name ends with its lamp: 157 + 18 equals 95 + 80.
    QCOMPARE(pic.lamps.first().nameBox, QRect(7, 157, 70, 18));
    QCOMPARE(Xs(pic, false), (QList<int>{7, 82, 157, 232}));
    // The step here is 75 and the gap between the groups 90, which is 15 more than a step, the
    // same surplus as on the small screen (50 against 35).
    QCOMPARE(Xs(pic, true).first(), 232 + 90);
}

// The small screen keeps one row, so its outputs begin at 77 + 50 = 127. The large one puts the
// inputs at y 10 and the outputs at y 95, and the output row starts again at x 7.
void TestMainScreen::stripMultiDetection_data()
{
    QTest::addColumn<int>("showW");
    QTest::addColumn<int>("ioCount");
    QTest::addColumn<QList<int>>("inputs");
    QTest::addColumn<QList<int>>("inputXs");
    QTest::addColumn<QList<int>>("outputs");
    QTest::addColumn<QList<int>>("outputXs");
    QTest::addColumn<int>("inputY");
    QTest::addColumn<int>("outputY");
    // Detections triggered by inputs 0 and 2: lamps 0, 1, 2 (input 1 always).
    QTest::newRow("small, io_count 2") << 1024 << 2 << QList<int>{0, 1, 2} << QList<int>{7, 42, 77}
                                       << QList<int>{0, 1, 2, 3} << QList<int>{127, 162, 197, 232} << 5 << 5;
    QTest::newRow("large, two rows") << 1280 << 2 << QList<int>{0, 1, 2} << QList<int>{7, 82, 157}
                                     << QList<int>{0, 1, 2, 3} << QList<int>{7, 82, 157, 232} << 10 << 95;
    // Here io_count 6 gives seven outputs, while io_count 2 still gives four; the last one stands
    // at 7 + 6 * 75 = 457.
    QTest::newRow("large, io_count 6") << 1280 << 6 << QList<int>{0, 1, 2} << QList<int>{7, 82, 157}
                                       << QList<int>{0, 1, 2, 3, 4, 5, 6} << QList<int>{7, 82, 157, 232, 307, 382, 457}
                                       << 10 << 95;
}

void TestMainScreen::stripMultiDetection()
{
    QFETCH(int, showW);
    QFETCH(int, ioCount);
    QFETCH(QList<int>, inputs);
    QFETCH(QList<int>, inputXs);
    QFETCH(QList<int>, outputs);
    QFETCH(QList<int>, outputXs);
    QFETCH(int, inputY);
    QFETCH(int, outputY);
    WizardPara p;
    p.system_function = 4;
    p.io_count = ioCount;
    p.enable_stop_not_alarm = p.enable_separate_ok_ng = 0;
    // Entries left at -1 add no lamp, so only the two inputs set below count, besides input 1,
    // which is shown in any case.
    std::fill(std::begin(p.detect_input), std::end(p.detect_input), -1);
    p.detect_input[0] = 0;
    p.detect_input[1] = 2;
    p.custom_input[0] = 0;  // TriginNo[0] - 1 = input 0
    const StripPicture pic = LayOutStrip(p, Inputs(showW, {}));
    QCOMPARE(Indexes(pic, false), inputs);
    QCOMPARE(Xs(pic, false), inputXs);
    QCOMPARE(Indexes(pic, true), outputs);
    QCOMPARE(Xs(pic, true), outputXs);
    for (const auto& lamp : pic.lamps) {
        QCOMPARE(lamp.lamp.y(), lamp.output ? outputY : inputY);
        // With this function the output captions start at entry 9 instead of 4, so output 0 shows
        // T9.
        QCOMPARE(lamp.name, names[lamp.output ? 9 + lamp.index : lamp.index]);
    }
    // The first lamp is an input and the last an output, so these two checks cover the name boxes
    // of both rows.
    if (showW > 1024) {
        QCOMPARE(pic.lamps.first().nameBox.y(), 70);
        QCOMPARE(pic.lamps.last().nameBox.y(), 154);
    }
}

// The cycle time comes in tenths of a second and is padded to four characters: 50 becomes " 5.0",
// 123 becomes "12.3", and 1234 simply grows to "123.4". Login levels 1 and 2 share one text.
void TestMainScreen::stripTexts_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("psw");
    QTest::addColumn<int>("login");
    QTest::addColumn<qint64>("tenths");
    QTest::addColumn<QString>("groupText");
    QTest::addColumn<QString>("loginText");
    QTest::addColumn<QString>("cycle");
    QTest::newRow("group, logged out") << 1 << 1 << 0 << qint64(123) << "mouldA" << LanStr(156) << "12.3";
    QTest::newRow("default group: none") << 0 << 1 << 2 << qint64(50) << "" << LanStr(308) << " 5.0";
    // The test's group list has two entries, so index 7 lies past its end and must give no group
    // text.
    QTest::newRow("outside the list: none") << 7 << 1 << 1 << qint64(0) << "" << LanStr(308) << " 0.0";
    QTest::newRow("passwords off: no login text") << 1 << 0 << 0 << qint64(1234) << "mouldA" << "" << "123.4";
}

void TestMainScreen::stripTexts()
{
    QFETCH(int, group);
    QFETCH(int, psw);
    QFETCH(int, login);
    QFETCH(qint64, tenths);
    QFETCH(QString, groupText);
    QFETCH(QString, loginText);
    QFETCH(QString, cycle);
    WizardPara p;
    p.system_function = 0;
    p.enable_stop_not_alarm = p.enable_separate_ok_ng = 0;
    p.para_group = group;
    p.is_psw_used = psw;
    StripInputs in = Inputs(1024, {});
    in.groups = {"default", "mouldA"};
    in.loginLevel = login;
    in.cycleTenths = tenths;
    const StripPicture pic = LayOutStrip(p, in);
    const int x = 267 + 40;  // last name box + the small screen's gap
    // Without a group text the login text moves up into its place at x.
    if (groupText.isEmpty()) {
        QVERIFY(pic.group.isEmpty());
        if (psw)
            QCOMPARE(pic.loginAt, QPoint(x, 40));
    } else {
        const QString text = LanStr(557) + ":" + groupText;
        QCOMPARE(pic.group, text);
        QCOMPARE(pic.groupAt, QPoint(x, 40));
        // The login text starts after an estimated width of the group text: 11 pixels (20 * 0.55)
        // for each character and one more, plus 20. A text of 10 characters puts it 121 + 20 = 141
        // to the right of x.
        if (psw)
            QCOMPARE(pic.loginAt.x(), x + int((text.size() + 1) * 20 * 0.55 + 20));
    }
    QCOMPARE(pic.login, loginText);
    // Any level above 0 counts as logged in and turns the text green.
    if (psw)
        QCOMPARE(pic.loginColour, login ? QColor(Qt::green) : QColor(Qt::red));
    QCOMPARE(pic.clock, LanStr(110).arg("2026-12-12 17.45.09", cycle));
}

void TestMainScreen::lampsFollowTheWords()
{
    WizardPara p;
    p.system_function = 0;
    p.enable_stop_not_alarm = p.enable_separate_ok_ng = 0;
    // The second pair is the complement of the first in the low four bits, so each of the eight
    // lamps is seen both on and off; the last pair turns them all off.
    for (const Word& word : {Word{0b0101, 0b0010}, Word{0b1010, 0b1101}, Word{0, 0}}) {
        const StripPicture pic = LayOutStrip(p, Inputs(1280, word));
        for (const auto& lamp : pic.lamps)
            QCOMPARE(lamp.on, bool(((lamp.output ? word.out : word.in) >> lamp.index) & 1));
    }
}

void TestMainScreen::stripTapLogsOut()
{
    ScreenGuard guard;
    gShowW = 1024;
    gShowH = 768;
    WizardPara p;
    p.is_psw_used = 1;
    gpWPara = &p;
    int level = 2;
    // The strip reaches the login level through this pointer, so the logout shows in the local
    // variable, which falls from 2 to 0.
    MainWindowLink().loginLevel = &level;
    IOStatusWidget strip(nullptr);
    // The strip spans the screen's width at its lower edge: 768 - 50 = 718.
    QCOMPARE(strip.geometry(), QRect(0, 718, 1024, 50));
    strip.show();
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(500, 20));
    QCOMPARE(level, 0);
    // Grabbing the widget makes it paint, so the drawing code runs here too.
    QVERIFY(!strip.grab().isNull());
    // The link must not keep the address of the local level after the test returns.
    ResetMainWindowLink();
}

void TestMainScreen::barVisibility_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("snap");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QString>("shown");  // b bar, m main, s skip, M multi snapshot, 1 mould, 0 product, c capture
    // In mode 0 only the bar's own flag is off; the other flags are worked out as if it were
    // expanded, although expanded is false here.
    QTest::newRow("hidden bar keeps its buttons") << 0 << false << 0 << 1 << 1 << 1 << 1 << "ms10c";
    QTest::newRow("expanded, function 0, snapshots") << 1 << true << 0 << 1 << 1 << 0 << 0 << "bm10";
    QTest::newRow("product snapshot needs product detection") << 1 << true << 0 << 1 << 0 << 0 << 0 << "bm1";
    QTest::newRow("function 4: the snapshot row only") << 1 << true << 4 << 1 << 1 << 0 << 0 << "bmM";
    QTest::newRow("no snapshots") << 1 << true << 4 << 0 << 1 << 1 << 1 << "bmsc";
    QTest::newRow("collapsed: the logo only") << 1 << false << 0 << 1 << 1 << 1 << 1 << "b";
    // Mode 2 ignores the collapsed state: the main buttons show with expanded false, where the row
    // above, in mode 1, leaves the logo alone.
    QTest::newRow("other mode shows all") << 2 << false << 0 << 0 << 0 << 1 << 0 << "bms";
}

void TestMainScreen::barVisibility()
{
    QFETCH(int, mode);
    QFETCH(bool, expanded);
    QFETCH(int, function);
    QFETCH(int, snap);
    QFETCH(int, product);
    QFETCH(int, skip);
    QFETCH(int, capture);
    QFETCH(QString, shown);
    WizardPara p;
    p.system_function = function;
    p.snap_shot = snap;
    p.enable_product_detect = product;
    p.enable_skip_detect = skip;
    p.show_capture_mode = capture;
    const ButtonBarVisibility v = BarVisibility(mode, expanded, p);
    QString got;
    // The letters are joined in this order, so the expected strings in the data rows must keep it.
    // The first pair names its type because the list's element type is deduced from it; the bare
    // braces after it give the compiler nothing to deduce from.
    for (auto [flag, c] : {std::pair{v.bar, 'b'}, {v.main, 'm'}, {v.skip, 's'}, {v.multiSnapshot, 'M'},
                           {v.mouldSnapshot, '1'}, {v.productSnapshot, '0'}, {v.captureMode, 'c'}})
        if (flag)
            got += QLatin1Char(c);
    QCOMPARE(got, shown);
}

void TestMainScreen::barWidget()
{
    WorkDir wd;  // the logo of the installation
    ScreenGuard guard;
    gShowW = 1280;
    gShowH = 1024;
    WizardPara p;
    p.custom_detect_num = 2;
    p.show_capture_mode = 0;
    p.enable_ext_trigger = 1;
    // The bar reads the settings through this pointer, so later changes to p reach it, but they
    // show only once the matching Reset method is called.
    gpWPara = &p;
    gisUseStatistics = 0;
    IndexButton bar(nullptr);
    // The bar is 240 wide at the right edge (1280 - 240 = 1040) and ends 10 above the bottom.
    QCOMPARE(bar.geometry(), QRect(1040, 0, 240, 1014));
    QVERIFY(!bar.isVisible());  // starts hidden
    // The statistics button is created only if the flag is set when the bar is constructed, which
    // is why a second bar is built at the end of this test.
    QVERIFY(!bar.btnStatistics);
    QVERIFY(bar.logoPixmap);
    QCOMPARE(bar.comboManualTrig->count(), 2);
    QCOMPARE(bar.comboManualTrig->itemText(1), LanStr(478));
    p.custom_detect_num = 8;
    bar.ResetComboChooseManualTrig();
    // Entry i takes text 477 + i: entry 1 is 478, entry 7 is 484.
    QCOMPARE(bar.comboManualTrig->itemText(7), LanStr(484));

    // Without the capture-mode button its caption stays; with it, it follows the mode.
    p.enable_ext_trigger = 0;
    bar.ReSetCaptureMode();
    QCOMPARE(bar.btnCaptureMode->text(), LanStr(650));
    p.show_capture_mode = 1;
    bar.ReSetCaptureMode();
    QCOMPARE(bar.btnCaptureMode->text(), LanStr(651));

    // A child widget counts as visible only while its parent is shown, so the button checks have
    // to come after this call.
    bar.show();
    QVERIFY(bar.btnStartStop->isVisible());
    QVERIFY(!bar.btnAccount->isVisible());
    // A tap below the logo does not collapse; on the logo it does, and again expands.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(120, 110));
    QVERIFY(bar.isExpanded);
    QTest::mouseClick(bar.logoLabel, Qt::LeftButton, {}, QPoint(100, 50));
    QVERIFY(!bar.isExpanded);
    QVERIFY(!bar.btnStartStop->isVisible());
    QVERIFY(bar.logoLabel->isVisible());
    // Does what a tap on the logo does: it flips the collapsed state, here back to expanded.
    bar.checkShowHide();
    QVERIFY(bar.isExpanded && bar.btnStartStop->isVisible());
    QVERIFY(!bar.btnAccount->isVisible());

    // Statistics on: the button exists and shows.
    gisUseStatistics = 1;
    IndexButton withStatistics(nullptr);
    withStatistics.show();
    QVERIFY(withStatistics.btnStatistics && withStatistics.btnStatistics->isVisible());
}

void TestMainScreen::barHidesAfterItsTime()
{
    ScreenGuard guard;
    WizardPara p;
    gpWPara = &p;
    IndexButton bar(nullptr);
    // Set before the first press, since that press starts the timer with this time.
    bar.hideMs = 30;
    // A press on a view brings the hidden bar back and starts its time.
    QVERIFY(bar.ViewPressed());
    QVERIFY(bar.isVisible());
    // Runs the event loop until the timer has hidden the bar; without it the timer could not fire.
    QTRY_VERIFY(!bar.isVisible());
    QVERIFY(!bar.hideTimer->isActive());
    // Presses while it shows keep it up and expand a collapsed bar.
    bar.ViewPressed();
    bar.isExpanded = false;
    bar.ShowHide(1);
    // False means the bar was already showing; the first press, on the hidden bar, returned true.
    QVERIFY(!bar.ViewPressed());
    QVERIFY(bar.isExpanded);
    QVERIFY(bar.hideTimer->isActive());
}

void TestMainScreen::simulationFrame_data()
{
    QTest::addColumn<int>("fileW");
    QTest::addColumn<int>("fileDepth");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("taken");
    QTest::newRow("grey into grey") << 33 << 8 << false << true;
    QTest::newRow("colour into colour") << 33 << 32 << true << true;
    QTest::newRow("grey file with colour processing: refused") << 33 << 8 << true << false;
    QTest::newRow("colour file without colour processing: refused") << 33 << 32 << false << false;
    QTest::newRow("other size: refused") << 32 << 8 << false << false;
}

// A frame is taken only if both its size and its depth fit the processing format; otherwise the
// call returns false and the work buffer keeps its old bytes.
void TestMainScreen::simulationFrame()
{
    QFETCH(int, fileW);
    QFETCH(int, fileDepth);
    QFETCH(bool, colour);
    QFETCH(bool, taken);
    WorkDir wd(false);
    // A row of 33 bytes takes 36 in the file, as BMP rows are padded to multiples of four; the
    // buffers in memory hold no padding.
    const int w = 33, h = 7;  // odd width: rows of an 8-bit file are padded on disk
    std::vector<unsigned char> pixels(size_t(fileW) * h * (fileDepth / 8));
    // Steps of 7 wrap at 256 and repeat only after 256 bytes, so a row shifted by its three
    // padding bytes would not match.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    QVERIFY(WriteBmp("sim.bmp", pixels.data(), fileW, h, fileDepth));
    // The fill value marks bytes that were never written; the refused cases check that all of them
    // are still there.
    std::vector<unsigned char> work(size_t(w) * h * (colour ? 4 : 1), 0xEE);
    QCOMPARE(LoadSimulationFrame("sim.bmp", w, h, colour, work), taken);
    if (taken) {
        QCOMPARE(work.size(), pixels.size());
        for (size_t i = 0; i < work.size(); ++i)
            if (fileDepth == 8 || i % 4 != 3)  // the alpha byte is the file's business
                QCOMPARE(work[i], pixels[i]);
    } else {
        QVERIFY(std::all_of(work.begin(), work.end(), [](unsigned char b) { return b == 0xEE; }));
    }
    // A file that does not exist is refused as well, whatever the format asked for.
    QVERIFY(!LoadSimulationFrame("missing.bmp", w, h, colour, work));
}

// Creates the application object before the tests run; the widgets built here cannot exist without
// it.
QTEST_MAIN(TestMainScreen)
#include "test_mainscreen.moc"
