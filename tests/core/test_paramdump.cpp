// The parameter dump: one text with every setting, in the fixed item order, built
// from the record's field table.

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"

#include <QtTest>

#include <glog/logging.h>

namespace {

// English catalogue texts of the dump's labels.
const std::pair<int, const char*> kEnglishLabels[] = {
    {22, "filter Size"}, {24, "Area"}, {175, "Enable detection prod"}, {510, "Enable the 1st detection"},
    {174, "Semiauto"}, {177, "Two same parameters"}, {176, "Motion correcte"}, {170, "Enable Password"},
    {566, "vertically mirror"}, {565, "Horizontal mirror"}, {244, "Speed"}, {388, "Automatic shading"},
    {337, "No lens optimization"}, {270, "Color camera instead of monochrome"},
    {271, "Gray channel instead of color"}, {519, "Use External Trigger"}, {657, "Refresh image after detection"},
    {659, "Prohibit refreshing images after alarm shutdown"}, {200, "Display all the parameters"},
    {196, "Enable the defect detection algorithm"}, {197, "Enable the spot detection algorithm"},
    {198, "Enable ignore area algorithm"}, {199, "Enable manually editing to locate area"},
    {390, "Enable black area"}, {391, "Enable white area"}, {520, "Enable white number"},
    {561, "Direction recognition"}, {581, "Dist-Measure"}, {397, "Enable similarity"}, {336, "I-Time"},
    {168, "Ejector P"}, {169, "Clamp P"}, {166, "Pre-Cut"}, {524, "Shake erase time"},
    {571, "Number of times not detected"}, {203, "Iuput 4 synch for"}, {334, "Output 4 synch for"},
    {179, "Stop clamping when stopping detection"}, {178, "Cut ejector when clamping"},
    {192, "No ejector signal control in prod"}, {190, "Ejector pulse when NG in prod, don't' alarm"},
    {642, "Clamp pulse when NG in mold, no alarm stop"}, {645, "With OK/NG pulses, OK to clamp, NG to ejector"},
    {193, "Cut the clamping at fixed time after mold ok"}, {513, "Cut the ejector at fixed time after Prod ok"},
    {195, "Open the safety door to lift the alarm"}, {515, "Cut ejector signal when pro detect alarm"},
    {562, "Cut clamp signal when mold detect alarm"}, {660, "Alarm output synchronous ejector pulse"},
    {643, "Stop thimble when stopping detection"}, {202, "OK and NG output pulses"},
    {265, "Safety door trigger detection"}, {213, "Offset"}, {188, "Amplify"}, {181, "Min Spot"},
    {403, "Angle"}, {243, "Scr Off"}, {189, "A-Logout"}, {185, "Temp number"}, {186, "NG-Rec"},
    {187, "OK-Rec"}, {254, "Display factory param"}, {272, "Display manual snapshot"},
    {191, "Automatic generate area"}, {194, "Don't detect this password protection"},
    {341, "Add to template password protection"}, {342, "Ignore alarm point password protection"},
    {556, "stop detect password protection"}, {457, "NG image"}, {201, "Save all as test images"},
    {470, "real-time display ROI"}, {400, "Template auto update"}, {554, "Enable result statistics"},
    {471, "display No of mold"}, {558, "Use Log"}, {572, "skipDetect"}, {1007, "separate Detection signal"},
    {586, "camera disconnect"}, {644, "Enable image adjustment"},
    {652, "Display the acquisition mode switch button"}, {653, "Don't display NG number"},
    {1011, "Continuous capture on trigger NG"}, {1012, "Timed continuous detection"},
    {1013, "Prod NG no alarm stop, NG and OK output apart"},
};

// A new record after the load rules, in English at start-up, written out item by item.
const char kStartupEnglish[] =
    "开机时,"
    "相机输入信号的检测延时:0,0,0,0,0,0,0,0,0;"
    "NG自动重检次数:0,0;"
    "filter Size:3;"
    "Area:100;"
    "Enable detection prod:0;"
    "Semiauto:0;"
    "Two same parameters:0;"
    "Motion correcte:1;"
    "Enable Password:0;"
    "相机曝光:0,0,0,0,0,0,0,0;"
    "增益调节:0,0,0,0,0,0,0,0;"
    "清晰度:0,0,0,0,0,0,0,0;"
    "真实度:100,100,100,100,100,100,100,100;"
    "Gamma:100,100,100,100,100,100,100,100;"
    "Horizontal mirror:0,0,0,0,0,0,0,0;"
    "vertically mirror:0,0,0,0,0,0,0,0;"
    "Speed:0;"
    "Automatic shading:0;"
    "No lens optimization:0;"
    "Color camera instead of monochrome:0;"
    "Gray channel instead of color:0;"
    "Use External Trigger:0;"
    "Refresh image after detection:0;"
    "Prohibit refreshing images after alarm shutdown:0;"
    "Timed continuous detection:0;"
    "Display all the parameters:0;"
    "Enable the defect detection algorithm:0;"
    "Enable the spot detection algorithm:0;"
    "Enable ignore area algorithm:0;"
    "Enable manually editing to locate area:0;"
    "Enable black area:0;"
    "Enable white area:0;"
    "Enable white number:0;"
    "Direction recognition:0;"
    "Dist-Measure:0;"
    "Enable similarity:0;"
    "端口号:0;"
    "I-Time:0;"
    "Ejector P:0;"
    "Clamp P:0;"
    "Pre-Cut:0;"
    "Shake erase time:0;"
    "Number of times not detected:0;"
    "Iuput 4 synch for:0;"
    "Output 4 synch for:0;"
    "每次检测对应输入信号:0,0,0,0,0,0,0,0,0;"
    "每次检测对应输出信号:0,0,0,0,0,0,0,0,0;"
    "输出信号初始状态:0,0,0,0,0,0,0,0,0;"
    "Stop clamping when stopping detection:0;"
    "Cut ejector when clamping:0;"
    "No ejector signal control in prod:0;"
    "Ejector pulse when NG in prod, don't' alarm:0;"
    "Clamp pulse when NG in mold, no alarm stop:0;"
    "Prod NG no alarm stop, NG and OK output apart:0;"
    "With OK/NG pulses, OK to clamp, NG to ejector:0;"
    "Cut the clamping at fixed time after mold ok:0;"
    "Cut the ejector at fixed time after Prod ok:0;"
    "Open the safety door to lift the alarm:0;"
    "Cut ejector signal when pro detect alarm:0;"
    "Cut clamp signal when mold detect alarm:0;"
    "Alarm output synchronous ejector pulse:0;"
    "Stop thimble when stopping detection:0;"
    "OK and NG output pulses:0;"
    "Safety door trigger detection:0;"
    "Offset:8000;"
    "Amplify:0;"
    "Min Spot:3;"
    "Angle:0;"
    "Scr Off:0;"
    "A-Logout:0;"
    "Temp number:10;"
    "NG-Rec:0;"
    "OK-Rec:0;"
    "Display factory param:0;"
    "Display manual snapshot:0;"
    "Automatic generate area:0;"
    "Don't detect this password protection:0;"
    "Add to template password protection:0;"
    "Ignore alarm point password protection:0;"
    "stop detect password protection:0;"
    "NG image:0;"
    "Save all as test images:0;"
    "real-time display ROI:0;"
    "Template auto update:0;"
    "Continuous capture on trigger NG:0;"
    "Enable result statistics:0;"
    "display No of mold:0;"
    "Use Log:0;"
    "skipDetect:0;"
    "separate Detection signal:0;"
    "camera disconnect:0;"
    "Enable image adjustment:0;"
    "Display the acquisition mode switch button:0;"
    "启用检测周期:0;"
    "Don't display NG number:0;"
    "自定义检测数:2;"
    "检测不按顺序:0;"
    "输出对应的检测号:0,0,0,0,0,0,0,0;"
    "每次检测对应的输入信号:0,0,0,0,0,0,0,0;"
    "每次检测对应的切断方式:0,0,0,0,0,0,0,0;"
    "排列输出的顺序:0,0,0,0,0,0,0,0;"
    "输入名称排序:0,0,0,0,0,0,0,0;"
    "输出名称排序:0,0,0,0,0,0,0,0;";

}  // namespace

// QtTest runs init() before every data row, so each row starts with an empty catalogue, English
// labels and a new record, whatever the row before changed. The _data slots run before init() and
// so cannot use the record; they only describe inputs. The expected texts are written out by hand
// instead of being built from the field table, so a wrong table entry cannot also change the
// expectation.
class TestParamDump : public QObject {
    Q_OBJECT

private slots:
    // The dump's log line is checked with the start-up; here only the text counts.
    void initTestCase() { FLAGS_minloglevel = google::GLOG_WARNING; }

    void init()
    {
        // The catalogue is global and everySettingHasItsOwnLabel() fills it completely. Emptying
        // every language first means a label missing from kEnglishLabels cannot be hidden by one
        // left from an earlier row.
        for (auto& entry : gaLanStr)
            for (QString& text : entry)
                text = QString();
        // Index 1 is the English column, the one gLan = 1 selects below. The other languages stay
        // empty, so a label taken from the wrong column does not match.
        for (const auto& [entry, text] : kEnglishLabels)
            gaLanStr[entry][1] = QString::fromUtf8(text);
        gLan = 1;
        record = std::make_unique<WizardPara>();
        // The start-up text describes a record after both of these calls. They replace a load
        // here, so no database is needed, and a test that writes fields afterwards sees its values
        // unchanged by the load rules.
        record->SetUnstoredValues();
        record->ApplyLoadRules();
    }

    void newRecordAtStartUp()
    {
        // Comparing the whole text pins the order of the items, the labels, the separators and the
        // values in one step. A new setting in the dump therefore needs its line in
        // kStartupEnglish at the same place.
        QCOMPARE(record->inserterAllParam(0), QString::fromUtf8(kStartupEnglish));
    }

    void occasionPrefix_data()
    {
        // Only 0 and 1 have a prefix of their own. Every other number, such as 7 or -1, gets the
        // same prefix as 2.
        QTest::addColumn<int>("occasion");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("start-up") << 0 << QStringLiteral("开机时,");
        QTest::newRow("settings opened") << 1 << QStringLiteral("打开系统参数,");
        QTest::newRow("settings closed") << 2 << QStringLiteral("退出系统参数,");
        QTest::newRow("any other") << 7 << QStringLiteral("退出系统参数,");
        QTest::newRow("negative") << -1 << QStringLiteral("退出系统参数,");
    }

    void occasionPrefix()
    {
        QFETCH(int, occasion);
        QFETCH(QString, prefix);
        const QString startUp = QString::fromUtf8(kStartupEnglish);
        // The prefix ends at the first ASCII comma. In the start-up text that is index 3, so
        // mid(4) begins with the first item, and the rest must be the same for every occasion.
        QCOMPARE(record->inserterAllParam(occasion), prefix + startUp.mid(startUp.indexOf(',') + 1));
    }

    // Each item as the record holds it: the shown value, the mode's label, lists.
    void itemText_data()
    {
        // The values go into the field from element 0 on, and the expected text is one complete
        // item, from its label to the closing semicolon. Elements a row does not name keep what
        // init() gave them.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("systemFunction");
        QTest::addColumn<QString>("expected");
        // The stored value is one less than the shown one: -1 appears as 0 and 0 appears as 1. A
        // new record therefore shows 1 for this item in the start-up text.
        QTest::newRow("correction off shown as 0") << "enable_correct" << QList<int>{-1} << 0 << "Motion correcte:0;";
        QTest::newRow("correction on shown as 1") << "enable_correct" << QList<int>{0} << 0 << "Motion correcte:1;";
        QTest::newRow("product detection, standard")
            << "enable_product_detect" << QList<int>{1} << 0 << "Enable detection prod:1;";
        // The same field and value as the row before; only system function 4 differs, and it
        // changes the label from catalogue text 175 to text 510.
        QTest::newRow("product detection, multi-Det")
            << "enable_product_detect" << QList<int>{1} << 4 << "Enable the 1st detection:1;";
        // The two mirror rows use different patterns, so exchanging either the fields or the
        // labels makes at least one of them fail.
        QTest::newRow("horizontal mirror under its own label")
            << "horizontal_mirror" << QList<int>{1, 0, 0, 0, 0, 0, 0, 1} << 0 << "Horizontal mirror:1,0,0,0,0,0,0,1;";
        QTest::newRow("vertical mirror under its own label")
            << "vertical_mirror" << QList<int>{0, 1, 0, 0, 0, 0, 1, 0} << 0 << "vertically mirror:0,1,0,0,0,0,1,0;";
        // Two separate fields share this item, front_mold_timelen first and front_auto_check_time
        // second. Setting one at a time shows which place each of them fills.
        QTest::newRow("re-check pair, first value")
            << "front_mold_timelen" << QList<int>{4} << 0 << "NG自动重检次数:4,0;";
        QTest::newRow("re-check pair, second value")
            << "front_auto_check_time" << QList<int>{5} << 0 << "NG自动重检次数:0,5;";
        QTest::newRow("nine delays") << "trigInDelay" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 0
                                     << "相机输入信号的检测延时:1,2,3,4,5,6,7,8,9;";
        // Nine values are written but the item must end after the eighth. The semicolon behind the
        // 8 makes the row fail if the 9 is shown as well.
        QTest::newRow("eighth output order only") << "output_order" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 0
                                                  << "排列输出的顺序:1,2,3,4,5,6,7,8;";
        QTest::newRow("negative value") << "rotate_angle" << QList<int>{-15} << 0 << "Angle:-15;";
    }

    void itemText()
    {
        QFETCH(QString, field);
        QFETCH(QList<int>, values);
        QFETCH(int, systemFunction);
        QFETCH(QString, expected);
        // The lookup takes a plain C string and gives a pointer into the field table. A misspelt
        // name in the data stops at the check below instead of being dereferenced.
        const ParamField* f = FindParamField(field.toLatin1().constData());
        QVERIFY(f);
        // The values are written after the load rules have run, so nothing corrects them before
        // the dump. There is no bounds check here: a row must not list more values than the field
        // has elements.
        for (int i = 0; i < values.size(); ++i)
            f->ints(*record)[i] = values.at(i);
        record->system_function = systemFunction;
        const QString text = record->inserterAllParam(0);
        // Only the one item is looked for, and the rest of the dump may differ. The closing
        // semicolon in the expected text keeps a short list from matching the beginning of a
        // longer one. On failure the whole dump is printed.
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    // With the program's own catalogue: no two settings of the dump carry the same label,
    // in any language, so that the log tells which one was on.
    void everySettingHasItsOwnLabel_data()
    {
        QTest::addColumn<int>("lan");
        QTest::addColumn<int>("systemFunction");
        // The index in this list is the value gLan takes. Each language is tried with system
        // function 0 and 4, because the mode can change a label and so could create a duplicate
        // that the other mode lacks.
        const char* const languages[3] = {"zh-Hans", "en", "zh-Hant"};
        for (int lan = 0; lan < 3; ++lan) {
            QTest::addRow("%s, standard", languages[lan]) << lan << 0;
            QTest::addRow("%s, multi-Det", languages[lan]) << lan << 4;
        }
    }

    void everySettingHasItsOwnLabel()
    {
        QFETCH(int, lan);
        QFETCH(int, systemFunction);
        // This replaces the labels set by init() with the program's own in all languages. The next
        // init() empties them again, so the hand-written expectations of the other tests are not
        // affected.
        FillLanStr();
        gLan = lan;
        record->system_function = systemFunction;
        const QString text = record->inserterAllParam(0);
        // Everything up to the first ASCII comma is the occasion prefix and is dropped. Each item
        // ends with a semicolon, so the split leaves an empty last part, which is skipped.
        const QStringList items = text.mid(text.indexOf(QLatin1Char(',')) + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // An almost empty dump would pass the search for duplicates without proving anything, so a
        // minimum number of items is required first.
        QVERIFY(items.size() > 80);
        QStringList labels;
        QStringList twice;
        for (const QString& item : items) {
            // The last colon separates label and values, since the values contain only digits,
            // signs and commas while a label may hold a colon itself. An item such as
            // "Gamma:100,100" gives "Gamma".
            const QString label = item.left(item.lastIndexOf(QLatin1Char(':')));
            QVERIFY2(!label.isEmpty(), qPrintable(item));
            // Duplicates are collected instead of failing at once, so that one run names all of
            // them.
            if (labels.contains(label))
                twice << label;
            labels << label;
        }
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(" | "))));
    }

    // Texts, the password and the plant-link fields stay out of the dump.
    void noTexts()
    {
        // Each marker is a value that the start-up text does not contain, so finding it in the
        // dump can only mean that its field was written out. The number does for the plant-link
        // switch what the words do for the texts.
        qstrcpy(record->password, "secret");
        qstrcpy(record->CntNet_Operator, "operator");
        record->cnt_net_enable = 77777;
        const QString text = record->inserterAllParam(0);
        QVERIFY(!text.contains("secret"));
        QVERIFY(!text.contains("operator"));
        QVERIFY(!text.contains("77777"));
    }

private:
    // Null until the first init(), which then replaces it for every data row and frees the record
    // before it.
    std::unique_ptr<WizardPara> record;
};

// Only a core application is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestParamDump)
#include "test_paramdump.moc"
