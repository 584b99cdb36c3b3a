/*
 * Checks how a WizardPara record is turned into detection stages, how the enabled stages of each
 * camera are retrained, and which terminal names are read from a file or taken as defaults. The
 * larger cases are tables: a _data slot adds rows, and the slot of the same name fetches one row
 * by column name, fills a fresh record, makes one call and compares the result. Arrays start from
 * marker values, so a missing write and a stray write both show. The retrain test also changes the
 * globals numCamera and gStageRetrain and puts them back at its end.
 */
#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"
#include "support/workdir.h"

#include <QtTest>

using Ints = QList<int>;

namespace {

// Fields the set-up must leave alone start from this value, so a stray write shows.
constexpr int kUntouched = 9;

// Marks only fields that the set-up may write. The caller sets the input fields afterwards, and
// fields named in neither place keep the defaults of WizardPara.
WizardPara untouchedRecord()
{
    WizardPara w;
    for (int i = 0; i < 9; ++i) {
        w.detect_input[i] = kUntouched;
        w.output_initial_state[i] = kUntouched;
        w.output_order[i] = kUntouched;
    }
    // detect_enable is marked and compared over 8 elements, the other three arrays over 9.
    for (int i = 0; i < 8; ++i)
        w.detect_enable[i] = kUntouched;
    w.io_count = kUntouched;
    return w;
}

// Turns a plain array into a list so that one QCOMPARE covers all of it. The array must hold at
// least n elements.
Ints ints(const int* v, int n)
{
    Ints out;
    for (int i = 0; i < n; ++i)
        out << v[i];
    return out;
}

// An empty list writes nothing, so rows that pass none leave the target array at its defaults. The
// target must have room for from.size() elements.
void copyInts(const Ints& from, int* to)
{
    for (int i = 0; i < from.size(); ++i)
        to[i] = from[i];
}

// In the expected lists below, U means that the set-up must not write this element.
const int U = kUntouched;

}  // namespace

class TestModeSetup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test slot, so FillLanStr has run before any names
    // are asked for.
    void initTestCase() { FillLanStr(); }
    void stages_data();
    void stages();
    void retrainsEnabledStagesOfExistingCameras();
    void namesFromNameFile();
    void defaultNames_data();
    void defaultNames();
    void customNamesOutsideTheTablesAreEmpty();
};

// Values are streamed in the order of the columns: nine inputs, then eight expected results. Each
// value must have the exact type of its column, so a new column needs a value in every row.
void TestModeSetup::stages_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("semi");
    QTest::addColumn<int>("stopNotAlarm");
    QTest::addColumn<int>("separateOkNg");
    QTest::addColumn<int>("moldSide");
    QTest::addColumn<int>("customNum");
    QTest::addColumn<Ints>("outputDetect");
    QTest::addColumn<Ints>("customInput");
    // expected
    QTest::addColumn<int>("dNum");
    QTest::addColumn<int>("ioCount");
    QTest::addColumn<Ints>("enable");       // detect_enable 0..7
    QTest::addColumn<Ints>("input");        // detect_input 0..8
    QTest::addColumn<Ints>("outState47");   // output_initial_state 4..7
    // mold_side may be rewritten: two-colour with side 7 expects 0, while turntable keeps 3 as 3
    // and function 5 keeps 9.
    QTest::addColumn<int>("moldSideAfter");
    QTest::addColumn<int>("moldLeft");      // current_mold_left, starting from 5
    // In multi-Det, a valid detection number stays in the order even when its input is bad. In the
    // out-of-range row, position 3 runs detection 0 with custom_input[0] = -1: enable 0, input -1,
    // order 0. Position 0 asks for detection 8, which does not exist, so its order is -1 as well.
    QTest::addColumn<Ints>("order");        // output_order 0..8

    const Ints none;
    // Nine values, because detect_input and output_order are compared over indices 0 to 8.
    const Ints same8 = {U, U, U, U, U, U, U, U, U};
    const Ints keep4 = {U, U, U, U};
    const Ints on4 = {1, 1, 1, 1};
    const Ints off4 = {0, 0, 0, 0};

    // Standard and auto parts.
    QTest::newRow("standard, product on") << 0 << 1 << 0 << 0 << 0 << 0 << 2 << none << none
        << 2 << 4 << Ints{1, 1, U, U, U, U, U, U} << Ints{0, 0, U, U, U, U, U, U, U} << on4 << 0 << 5 << same8;
    // Product detection drives stage 0 only, so stage 1 stays enabled. Semi-auto moves the trigger
    // of stage 1 from input 0 to input 2.
    QTest::newRow("standard, product off, semi-auto") << 0 << 0 << 1 << 0 << 0 << 0 << 2 << none << none
        << 2 << 4 << Ints{0, 1, U, U, U, U, U, U} << Ints{0, 2, U, U, U, U, U, U, U} << on4 << 0 << 5 << same8;
    QTest::newRow("standard, separate OK/NG") << 0 << 1 << 0 << 0 << 1 << 0 << 2 << none << none
        << 2 << 4 << Ints{1, 1, U, U, U, U, U, U} << Ints{0, 0, U, U, U, U, U, U, U} << off4 << 0 << 5 << same8;
    // The product value 2 reaches detect_enable[0] unchanged here, unlike in the two-colour rows,
    // where 3 becomes 1.
    QTest::newRow("auto parts, product NG pulses") << 3 << 2 << 0 << 1 << 0 << 0 << 2 << none << none
        << 2 << 4 << Ints{2, 1, U, U, U, U, U, U} << Ints{0, 0, U, U, U, U, U, U, U} << off4 << 0 << 5 << same8;

    // Two-colour: P = product detection as 0/1.
    QTest::newRow("two-colour left") << 1 << 1 << 1 << 0 << 0 << 0 << 2 << none << none
        << 4 << 4 << Ints{1, 1, 0, 0, U, U, U, U} << Ints{0, 2, U, U, U, U, U, U, U} << keep4 << 0 << 1 << same8;
    // The right side uses stages 2 and 3 in place of 0 and 1, and current_mold_left goes from 5 to
    // 0.
    QTest::newRow("two-colour right") << 1 << 1 << 0 << 0 << 0 << 1 << 2 << none << none
        << 4 << 4 << Ints{0, 0, 1, 1, U, U, U, U} << Ints{0, 3, U, U, U, U, U, U, U} << keep4 << 1 << 0 << same8;
    // With both sides in use, product detection 0 clears stages 0 and 2 while 1 and 3 stay on. No
    // single side is current, so current_mold_left keeps its 5.
    QTest::newRow("two-colour both") << 1 << 0 << 0 << 0 << 0 << 2 << 2 << none << none
        << 4 << 4 << Ints{0, 1, 0, 1, U, U, U, U} << Ints{0, 255, U, U, U, U, U, U, U} << keep4 << 2 << 5 << same8;
    QTest::newRow("two-colour side 7 is left") << 1 << 3 << 0 << 0 << 0 << 7 << 2 << none << none
        << 4 << 4 << Ints{1, 1, 0, 0, U, U, U, U} << Ints{0, 2, U, U, U, U, U, U, U} << keep4 << 0 << 1 << same8;

    // Turntable.
    QTest::newRow("turntable left") << 2 << 1 << 0 << 0 << 0 << 0 << 2 << none << none
        << 4 << 4 << Ints{1, 1, 0, 0, U, U, U, U} << Ints{0, 0, U, U, U, U, U, U, U} << keep4 << 0 << 1 << same8;
    QTest::newRow("turntable left, semi-auto") << 2 << 1 << 1 << 0 << 0 << 0 << 2 << none << none
        << 4 << 4 << Ints{1, 1, 0, 0, U, U, U, U} << Ints{0, 2, U, U, U, U, U, U, U} << keep4 << 0 << 1 << same8;
    QTest::newRow("turntable right") << 2 << 1 << 0 << 0 << 0 << 1 << 2 << none << none
        << 4 << 4 << Ints{0, 0, 1, 1, U, U, U, U} << Ints{3, 3, U, U, U, U, U, U, U} << keep4 << 1 << 0 << same8;
    // Semi-auto changes only the second trigger, from 3 to 2; the first stays 3.
    QTest::newRow("turntable right, semi-auto") << 2 << 0 << 1 << 0 << 0 << 1 << 2 << none << none
        << 4 << 4 << Ints{0, 0, 0, 1, U, U, U, U} << Ints{3, 2, U, U, U, U, U, U, U} << keep4 << 1 << 0 << same8;
    QTest::newRow("turntable both (3)") << 2 << 1 << 0 << 0 << 0 << 3 << 2 << none << none
        << 4 << 4 << Ints{1, 1, 1, 1, U, U, U, U} << Ints{255, 255, U, U, U, U, U, U, U} << keep4 << 3 << 5 << same8;
    QTest::newRow("turntable both, semi-auto") << 2 << 1 << 1 << 0 << 0 << 2 << 2 << none << none
        << 4 << 4 << Ints{1, 1, 1, 1, U, U, U, U} << Ints{255, 2, U, U, U, U, U, U, U} << keep4 << 2 << 5 << same8;

    // multi-Det: position j runs detection output_detect[j], triggered by input
    // TriginNo[custom_input[that detection]] - 1.
    QTest::newRow("multi-Det n 3") << 4 << 1 << 0 << 0 << 0 << 0 << 3
        << Ints{2, -1, 0, 5, 5, 5, 5, 5} << Ints{4, 0, 1, 0, 0, 0, 0, 0}
        << 3 << 3 << Ints{1, 0, 1, 0, 0, 0, 0, 0} << Ints{2, -1, 5, -1, -1, -1, -1, -1, U} << keep4 << 0 << 5
        << Ints{2, -1, 0, U, U, U, U, U, U};
    // Position 0 runs detection 0, which product detection switches off, so its input becomes -1
    // although its order stays 0. Position 1 runs detection 1 with choice 6, which gives input 7.
    // Positions 2 to 7 lie past customNum: they are disabled with input -1, and their order is not
    // written.
    QTest::newRow("multi-Det, product detection off") << 4 << 0 << 0 << 0 << 0 << 0 << 2
        << Ints{0, 1, 0, 0, 0, 0, 0, 0} << Ints{7, 6, 0, 0, 0, 0, 0, 0}
        << 2 << 2 << Ints{0, 1, 0, 0, 0, 0, 0, 0} << Ints{-1, 7, -1, -1, -1, -1, -1, -1, U} << keep4 << 0 << 5
        << Ints{0, 1, U, U, U, U, U, U, U};
    // Choice 0 gives input 0 and choices 1 to 7 give inputs 2 to 8, so no choice leads to input 1.
    QTest::newRow("multi-Det n 8, every input choice") << 4 << 1 << 0 << 0 << 0 << 0 << 8
        << Ints{0, 1, 2, 3, 4, 5, 6, 7} << Ints{0, 1, 2, 3, 4, 5, 6, 7}
        << 8 << 8 << Ints{1, 1, 1, 1, 1, 1, 1, 1} << Ints{0, 2, 3, 4, 5, 6, 7, 8, U} << keep4 << 0 << 5
        << Ints{0, 1, 2, 3, 4, 5, 6, 7, U};
    // Stored values that would index outside custom_input or TriginNo turn the position off.
    QTest::newRow("multi-Det, out-of-range values") << 4 << 1 << 0 << 0 << 0 << 0 << 6
        << Ints{8, -2, 1000000, 0, 1, 2, 0, 0} << Ints{-1, 8, 3, 0, 0, 0, 0, 0}
        << 6 << 6 << Ints{0, 0, 0, 0, 0, 1, 0, 0} << Ints{-1, -1, -1, -1, -1, 4, -1, -1, U} << keep4 << 0 << 5
        << Ints{-1, -1, -1, 0, 1, 2, U, U, U};

    // 5 sets nothing up.
    QTest::newRow("function 5") << 5 << 1 << 1 << 0 << 0 << 9 << 2 << none << none
        << 77 << U << Ints{U, U, U, U, U, U, U, U} << same8 << keep4 << 9 << 5 << same8;
}

void TestModeSetup::stages()
{
    QFETCH(int, function);
    QFETCH(int, product);
    QFETCH(int, semi);
    QFETCH(int, stopNotAlarm);
    QFETCH(int, separateOkNg);
    QFETCH(int, moldSide);
    QFETCH(int, customNum);
    QFETCH(Ints, outputDetect);
    QFETCH(Ints, customInput);

    WizardPara w = untouchedRecord();
    w.system_function = function;
    w.enable_product_detect = product;
    w.semi_auto = semi;
    w.enable_stop_not_alarm = stopNotAlarm;
    w.enable_separate_ok_ng = separateOkNg;
    w.mold_side = moldSide;
    w.custom_detect_num = customNum;
    copyInts(outputDetect, w.output_detect);
    copyInts(customInput, w.custom_input);
    // Taken after the inputs are filled in and before the call, so the last comparisons can tell
    // whether the set-up changed what it reads.
    const WizardPara before = w;

    ModeStages stages;
    // Neither 77 nor 5 is a result that a row expects from a write, so finding one afterwards
    // proves that the field was left alone.
    stages.dNum = 77;
    stages.currentMoldLeft = 5;
    SetupStagesBySystemFunction(w, stages);

    QTEST(stages.dNum, "dNum");
    QTEST(w.io_count, "ioCount");
    QTEST(ints(w.detect_enable, 8), "enable");
    QTEST(ints(w.detect_input, 9), "input");
    QTEST(ints(w.output_initial_state + 4, 4), "outState47");
    // Elements 0 to 3 and 8 have no column because no function may write them; only 4 to 7 differ
    // between rows.
    QCOMPARE(ints(w.output_initial_state, 4), Ints({U, U, U, U}));
    QCOMPARE(w.output_initial_state[8], U);
    QTEST(w.mold_side, "moldSideAfter");
    QTEST(stages.currentMoldLeft, "moldLeft");
    QTEST(ints(w.output_order, 9), "order");
    // The stored fields the set-up reads stay as they were.
    QCOMPARE(ints(w.output_detect, 8), ints(before.output_detect, 8));
    QCOMPARE(ints(w.custom_input, 8), ints(before.custom_input, 8));
    QCOMPARE(w.enable_product_detect, before.enable_product_detect);
}

// Detection -1 at position 1 disables that stage, so of the three stages only 0 and 2 may be
// retrained.
void TestModeSetup::retrainsEnabledStagesOfExistingCameras()
{
    // Static, so the lambda below can use it without a capture. It outlives the call, hence the
    // clear.
    static QList<QPair<int, int>> calls;
    calls.clear();
    WizardPara w;
    w.system_function = 4;
    w.custom_detect_num = 3;
    w.enable_product_detect = 1;
    const int detect[8] = {0, -1, 1, 0, 0, 0, 0, 0};
    std::copy(detect, detect + 8, w.output_detect);
    ModeStages stages;
    SetupStagesBySystemFunction(w, stages);

    const int cameras = numCamera;
    numCamera = 0;
    // The hook notes each call in place of a retrain, which makes both the number and the order of
    // calls visible.
    gStageRetrain = [](int camera, int stage) { calls << qMakePair(camera, stage); };
    RetrainExistingCameras(w, stages.dNum);
    QVERIFY(calls.isEmpty());  // at start no camera exists yet

    numCamera = 2;
    RetrainExistingCameras(w, stages.dNum);
    // Cameras form the outer loop and stages the inner one: both stages of camera 0 come before
    // those of camera 1.
    const QList<QPair<int, int>> expected = {{0, 0}, {0, 2}, {1, 0}, {1, 2}};
    QCOMPARE(calls, expected);
    numCamera = cameras;
    gStageRetrain = nullptr;
}

// A missing file must give false and leave the names as they were. A file that is read sets
// elements 0 to 7 and nothing beyond them.
void TestModeSetup::namesFromNameFile()
{
    WorkDir wd(false);
    QVERIFY(wd.isValid());
    QString names[18];
    for (int i = 0; i < 18; ++i)
        names[i] = QStringLiteral("was %1").arg(i);
    QVERIFY(!ReadTerminalNames(QStringLiteral("name.txt"), names));
    QCOMPARE(names[0], QStringLiteral("was 0"));

    // Three lines, CR LF and LF, UTF-8.
    wd.writeText(QStringLiteral("name.txt"), "开模 door\r\nSafety\n顶针退\n");
    QVERIFY(ReadTerminalNames(QStringLiteral("name.txt"), names));
    QCOMPARE(names[0], QStringLiteral("开模 door"));
    QCOMPARE(names[1], QStringLiteral("Safety"));
    QCOMPARE(names[2], QStringLiteral("顶针退"));
    // The file has three lines, so the other five names are emptied and do not keep their old
    // text.
    for (int i = 3; i < 8; ++i)
        QVERIFY2(names[i].isEmpty(), qPrintable(names[i]));
    for (int i = 8; i < 18; ++i)
        QCOMPARE(names[i], QStringLiteral("was %1").arg(i));
}

void TestModeSetup::defaultNames_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("lan");
    QTest::addColumn<QStringList>("names");  // elements 0..17; "-" stands for untouched

    // The catalogue's terminal names in the three languages.
    static const QMap<int, QStringList> texts = {
        {301, {"开模", "Open", "開模"}},          {302, {"安全门", "Safety", "安全門"}},
        {303, {"顶针退", "Back", "頂針退"}},      {304, {"保留", "RSV", "保留"}},
        {305, {"合模", "Clmp", "合模"}},          {306, {"顶针", "Thim", "頂針"}},
        {307, {"报警", "Alrm", "警報"}},          {376, {"左模", "Left mold", "左模"}},
        {377, {"右模", "Right mold", "右模"}},    {378, {"转模", "Transfer mold", "轉模"}},
        {379, {"左移", "Shift left", "左移"}},    {380, {"复位键", "Reset key", "復位鍵"}},
        {381, {"启动键", "Start key", "啟動鍵"}}, {382, {"右移", "Shift right", "右移"}},
    };
    // An unknown entry or language gives an empty string, so a mistyped number here shows up as an
    // expected empty name.
    const auto e = [](int entry, int lan) { return texts.value(entry).value(lan); };
    // Outside multi-Det eight names are written; these ten marks fill the list up to 18.
    const QStringList rest(10, QStringLiteral("-"));
    for (int lan = 0; lan < 3; ++lan) {
        QTest::addRow("standard %d", lan) << 0 << lan
            << (QStringList{e(301, lan), e(302, lan), e(303, lan), e(304, lan), e(305, lan), e(306, lan), e(307, lan),
                            e(304, lan)} + rest);
        QTest::addRow("two-colour %d", lan) << 1 << lan
            << (QStringList{e(301, lan), e(302, lan), e(376, lan), e(377, lan), e(305, lan), e(378, lan), e(307, lan),
                            e(304, lan)} + rest);
        QTest::addRow("turntable %d", lan) << 2 << lan
            << (QStringList{e(379, lan), e(380, lan), e(381, lan), e(382, lan), e(378, lan), e(306, lan), e(307, lan),
                            e(304, lan)} + rest);
    }
    // Function 3 expects the same names as function 0.
    QTest::newRow("auto parts") << 3 << 1
        << (QStringList{e(301, 1), e(302, 1), e(303, 1), e(304, 1), e(305, 1), e(306, 1), e(307, 1), e(304, 1)} + rest);
    QTest::newRow("function 5") << 5 << 0 << QStringList(18, QStringLiteral("-"));

    // multi-Det: inputs by input_name_order {0, 15, 3, 7, 8, 9, 1, 2}, input 1 the
    // safety door; outputs by output_name_order {13, 0, 1, 8, 9, 10, 11, 12}, output 2 the alarm.
    QTest::newRow("multi-Det zh_CN") << 4 << 0
        << QStringList{"开模到位", e(302, 0), "中子C退", "顶针退", "复位键", "滑块退", "机手上行", "安全门关", "安全门开",
                       "机手动作", "允许合模", e(307, 0), "允许顶针", "允许绞牙", "允许旋转", "允许左移", "允许右移",
                       "允许移模"};
    // Nine inputs come first, then nine outputs, but each order array has eight entries because
    // one name in each group is fixed. Entries after the fixed name therefore land one place
    // later: input entry 1 is 15 and gives element 2, "Neu C O"; output entry 2 is 1 and gives
    // element 12, "Al thim".
    QTest::newRow("multi-Det en") << 4 << 1
        << QStringList{"Mol op", e(302, 1), "Neu C O", "Thim O", "Res but", "Slid bac", "Mac up", "clo door", "op door",
                       "Mac mov", "Al clam", e(307, 1), "Al thim", "Al thread", "Rot", "L shift", "R shift", "Mov mol"};
    QTest::newRow("multi-Det zh_TW") << 4 << 2
        << QStringList{"開模到位", e(302, 2), "中子C退", "頂針退", "復位鍵", "滑塊退", "機手上行", "安全門關", "安全門開",
                       "機手動作", "允許合模", e(307, 2), "允許頂針", "允許絞牙", "允許旋轉", "允許左移", "允許右移",
                       "允許移模"};
}

void TestModeSetup::defaultNames()
{
    QFETCH(int, function);
    QFETCH(int, lan);
    QFETCH(QStringList, names);

    WizardPara w;
    w.system_function = function;
    const int inOrder[8] = {0, 15, 3, 7, 8, 9, 1, 2};
    const int outOrder[8] = {13, 0, 1, 8, 9, 10, 11, 12};
    std::copy(inOrder, inOrder + 8, w.input_name_order);
    std::copy(outOrder, outOrder + 8, w.output_name_order);

    QString got[18];
    // A mark that is not empty keeps an element that was never written apart from one set to an
    // empty name.
    for (QString& n : got)
        n = QStringLiteral("-");
    DefaultTerminalNames(w, lan, got);
    QCOMPARE(QStringList(got, got + 18), names);
}

// Valid numbers run from 0 to 15 for inputs and from 0 to 13 for outputs. The orders hold the last
// valid number, the one after it, -1 and a very large one; a bad number must give an empty name
// without disturbing its neighbours.
void TestModeSetup::customNamesOutsideTheTablesAreEmpty()
{
    WizardPara w;
    w.system_function = 4;
    const int inOrder[8] = {16, -1, 15, 0, 0, 0, 0, 100000};
    const int outOrder[8] = {14, -1, 13, 0, 0, 0, 0, 0};
    std::copy(inOrder, inOrder + 8, w.input_name_order);
    std::copy(outOrder, outOrder + 8, w.output_name_order);
    QString got[18];
    DefaultTerminalNames(w, 1, got);
    QVERIFY(got[0].isEmpty());
    QVERIFY(got[2].isEmpty());
    // Entry 2 holds 15 and lands in element 3, behind the fixed name in element 1.
    QCOMPARE(got[3], QStringLiteral("Neu C O"));
    QVERIFY(got[8].isEmpty());
    QVERIFY(got[9].isEmpty());
    QVERIFY(got[10].isEmpty());
    // Output entry 2 holds 13; the outputs start at element 9 and the fixed name takes 11, so it
    // lands in 12.
    QCOMPARE(got[12], QStringLiteral("Mac mov"));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestModeSetup)
#include "test_modesetup.moc"
