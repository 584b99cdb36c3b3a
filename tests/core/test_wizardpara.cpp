/*
 * Checks the parameter record in four respects: the values of a new one, the corrections made
 * after loading, comparison, and the place of each field in the stored rows. Several tests reach
 * values through the field table, by name and element, so one loop or data table can serve many
 * fields. ApplyLoadRules works in place on a record that has already been filled, so those tests
 * first store a value, then apply the rules, then read it back. The row tests need no record; they
 * look only at the mapping between rows and fields.
 */
#include "core/wizardpara.h"
#include "core/wizardparafields.h"

#include <QtTest>
#include <cstring>

class TestWizardPara : public QObject {
    Q_OBJECT
private slots:
    void newRecordValues();
    void loadRules_data();
    void loadRules();
    void rulesCoverEveryCameraSlot();
    void systemFunctionSetFollowsTheRule();
    void equalityIsFieldByField();
    void rowsHaveTheirCounts_data();
    void rowsHaveTheirCounts();
    void everyRowPositionIsFilled();
};

// Walks the whole field table, so a field added there is expected to start at zero or empty unless
// it is listed here. The load rules are not applied: contrast is expected to be 0 here, though
// ApplyLoadRules would turn that into 100.
void TestWizardPara::newRecordValues()
{
    WizardPara w;
    // Non-zero values of a new record; everything else is zero or empty.
    const QMap<QString, int> nonZero = {{"days", 31},         {"video_type", 1},      {"video_fps", 3},
                                        {"product_serial", 10000}, {"product_moldcavity", 6}, {"product_num", 1},
                                        {"custom_detect_num", 2},  {"roi_ng_warn_count", 2}};
    for (const ParamField& f : WizardParaFields()) {
        // Fields marked global are left out, as the list below describes only what a new record
        // itself holds.
        if (f.global)
            continue;
        if (f.type == ParamType::Text) {
            QCOMPARE(std::strlen(f.text(w)), size_t(0));
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            // A listed value is expected in every element of the field, an unlisted name gives 0.
            int expected = nonZero.value(f.name, 0);
            // The elements of this field differ, only element 1 being on, which one value per name
            // in the map can't express.
            if (qstrcmp(f.name, "detect_enable") == 0)
                expected = i == 1 ? 1 : 0;
            // The message names field, element and actual value, such as "days[0] = 31", because a
            // bare comparison in this loop would not tell which field failed.
            QVERIFY2(f.ints(w)[i] == expected, qPrintable(QString("%1[%2] = %3").arg(f.name).arg(i).arg(f.ints(w)[i])));
        }
    }
}

void TestWizardPara::loadRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("loaded");
    // Both limits belong to the allowed range. The value for anything outside need not be the
    // nearest limit, nor lie in the range: skip_detect_num allows 1 to 100 but falls back to 0.
    struct Rule { const char* field; int lo, hi, otherwise; };
    const Rule rules[] = {
        {"expose_time", 0, 10000, 30},      {"adjust_plus", 0, 10000, 32},       {"sharp", 0, 10000, 0},
        {"contrast", 1, 10000, 100},        {"gamma", 0, 10000, 100},            {"enable_correct", -1, 0, -1},
        {"max_mold_num", 1, 100, 10},       {"ng_max_num", 0, 20000, 0},         {"ok_record_max_num", 0, 20000, 0},
        {"capture_speed", 0, 100, 12},      {"difference_multiplier", 0, 4, 0},  {"auto_cancel_timelen", 0, 10000, 0},
        {"front_auto_check_time", 0, 10000, 0}, {"thimble_pulse", 0, 10000, 0}, {"mold_pulse", 0, 10000, 0},
        {"input_timeout_len", 0, 100000000, 60}, {"skip_detect_num", 1, 100, 0}, {"minimum_size", 1, 100, 3},
        {"minimum_area", 0, 100000, 100},   {"location_adge", 1, 8000, 8000},    {"serial_port", 0, 100, 0},
        {"min_spot", 1, 100, 3},            {"system_function", 0, 5, 0},        {"pre_cut_time", 0, 10000, 0},
        {"rotate_angle", 0, 180, 0},        {"spare_value", 0, 100000000, 0},    {"custom_detect_num", 2, 8, 2},
        {"gLan", 0, 2, 0},
    };
    // Four rows per rule, on and just beyond each limit. For contrast: 0 becomes 100, 1 stays 1,
    // 10000 stays 10000, and 10001 becomes 100.
    for (const Rule& r : rules) {
        QTest::addRow("%s below", r.field) << r.field << r.lo - 1 << r.otherwise;
        QTest::addRow("%s low end", r.field) << r.field << r.lo << r.lo;
        QTest::addRow("%s high end", r.field) << r.field << r.hi << r.hi;
        QTest::addRow("%s above", r.field) << r.field << r.hi + 1 << r.otherwise;
    }
    // The screen-off time is 0 (never) or 30..9999.
    QTest::newRow("location_level 0") << "location_level" << 0 << 0;
    // The allowed values have a gap, which one pair of limits can't describe, hence separate rows.
    // 1, 10 and 29 lie in the gap, 10000 and -1 outside; all of them become 600.
    QTest::newRow("location_level 1") << "location_level" << 1 << 600;
    QTest::newRow("location_level 10") << "location_level" << 10 << 600;
    QTest::newRow("location_level 29") << "location_level" << 29 << 600;
    QTest::newRow("location_level 30") << "location_level" << 30 << 30;
    QTest::newRow("location_level 9999") << "location_level" << 9999 << 9999;
    QTest::newRow("location_level 10000") << "location_level" << 10000 << 600;
    QTest::newRow("location_level -1") << "location_level" << -1 << 600;
    QTest::newRow("enable_correct 1 is off") << "enable_correct" << 1 << -1;
    // A value well below the limit gets the same replacement as the one just below it.
    QTest::newRow("expose_time -5") << "expose_time" << -5 << 30;
}

// Stores one value in element 0, applies all rules and reads the same element back. The rest of
// the record keeps its starting values.
void TestWizardPara::loadRules()
{
    QFETCH(QString, field);
    QFETCH(int, stored);
    QFETCH(int, loaded);
    const ParamField* f = FindParamField(field.toLatin1().constData());
    // Stops at a name the field table doesn't know, before the pointer is used.
    QVERIFY(f);
    WizardPara w;
    f->ints(w)[0] = stored;
    w.ApplyLoadRules();
    QCOMPARE(f->ints(w)[0], loaded);
}

// loadRules looks only at element 0; this fills all eight slots with values just outside the range
// (contrast below, exposure above) so that a rule applied to the first slot alone would fail.
void TestWizardPara::rulesCoverEveryCameraSlot()
{
    WizardPara w;
    for (int i = 0; i < 8; ++i) {
        w.contrast[i] = 0;
        w.expose_time[i] = 10001;
    }
    w.ApplyLoadRules();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(w.contrast[i], 100);
        QCOMPARE(w.expose_time[i], 30);
    }
}

void TestWizardPara::systemFunctionSetFollowsTheRule()
{
    WizardPara w;
    // 9 is outside 0 to 5 and becomes 0. The second field must then follow the corrected value, so
    // its 3 becomes 0 and not 9.
    w.system_function = 9;
    w.system_function_set = 3;
    w.ApplyLoadRules();
    QCOMPARE(w.system_function, 0);
    QCOMPARE(w.system_function_set, 0);
    // A value in range is copied as it is: the second field goes from 0 to 4.
    w.system_function = 4;
    w.ApplyLoadRules();
    QCOMPARE(w.system_function_set, 4);
}

void TestWizardPara::equalityIsFieldByField()
{
    WizardPara a, b;
    QVERIFY(a == b);
    // The difference sits at index 7, so a comparison that looked only at the first elements would
    // miss it.
    b.output_detect[7] = -1;
    QVERIFY(!(a == b));
    b = a;
    QVERIFY(a == b);
    // Text fields count in the comparison as well as numbers.
    std::strcpy(b.CntNet_ProName, "产品");
    QVERIFY(!(a == b));
    // Bytes after the terminating NUL do not make a difference.
    b = a;
    std::strcpy(a.password, "ab");
    std::strcpy(b.password, "abc");
    b.password[2] = 0;
    QVERIFY(a == b);
}

void TestWizardPara::rowsHaveTheirCounts_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("count");
    const QList<QPair<QString, int>> rows = {
        {"trigInDelay", 8}, {"exposeTime", 4}, {"adjustPlus", 4}, {"numFailDetect", 8}, {"numAllDetect", 8},
        {"isPswUsed", 1},   {"system1", 9},    {"system2", 18},   {"system3", 11},       {"system4", 15},
        {"sharp", 4},       {"contrast", 4},   {"system5", 13},   {"system6", 12},       {"system7", 20},
        {"system8", 20},    {"system9", 20},   {"system10", 20},  {"system11", 20},      {"system12", 21},
        {"system13", 20},   {"CntNet", 8}};
    for (const auto& r : rows)
        QTest::newRow(qPrintable(r.first)) << r.first << r.second;
}

void TestWizardPara::rowsHaveTheirCounts()
{
    QFETCH(QString, row);
    QFETCH(int, count);
    // The count is the length of the stored row, so a field added to or dropped from the mapping
    // shows up here if it changes that length.
    QCOMPARE(RowCount(row), count);
}

void TestWizardPara::everyRowPositionIsFilled()
{
    // Every position of every number row is read and written by exactly one field,
    // except numFailDetect 0, read into system_function and written from system_function_set.
    for (const QString& row : SaveRowOrder()) {
        // Text rows are not split into number positions.
        if (TextRows().contains(row))
            continue;
        const auto positions = RowSlots(row);
        for (int p = 0; p < int(positions.size()); ++p) {
            int loads = 0, saves = 0;
            for (const RowSlot& s : positions[p]) {
                // A slot counts as a load unless it is SaveOnly, and as a save unless it is
                // LoadOnly, so an ordinary slot adds one to both. At numFailDetect 0 one slot adds
                // the load and the other the save, which again makes 1 and 1. An unused position
                // gives 0 and 0 and fails.
                loads += s.use != RowUse::SaveOnly;
                saves += s.use != RowUse::LoadOnly;
            }
            QVERIFY2(loads == 1 && saves == 1, qPrintable(QString("%1 position %2").arg(row).arg(p)));
        }
    }
    const auto nfd = RowSlots("numFailDetect");
    // Pins the exception itself, since the loop would also accept a single ordinary slot here.
    QCOMPARE(int(nfd[0].size()), 2);
    // The alarm output's polarity stands at system7 position 6.
    const auto s7 = RowSlots("system7");
    QCOMPARE(QString(s7[6][0].field->name), QString("output_initial_state"));
    // Elements count from 0, so this is the third value of the field.
    QCOMPARE(s7[6][0].element, 2);
}

QTEST_GUILESS_MAIN(TestWizardPara)
#include "test_wizardpara.moc"
