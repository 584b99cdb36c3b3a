// What a settings page stores in PARAM.db is what the next start runs on: every value a
// control of the settings screen accepts comes back unchanged through the rows and the
// load's range rules.
#include "core/catalogue.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "core/wizardpararows.h"
#include "settings/settingscontrols.h"
#include "settings/wizardparawidget.h"
#include "support/glogcapture.h"
#include "support/kitrig.h"
#include "support/settingsrig.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"

#include <QSqlDatabase>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

// PARAM.db and SN.db of the installation in a folder of their own, open as long as it lives.
struct StoredRows {
    WorkDir dir;
    QSqlDatabase param;
    QSqlDatabase serial;

    StoredRows()
    {
        param = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storedParam"));
        param.setDatabaseName(dir.file(QStringLiteral("PARAM.db")));
        serial = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("storedSerial"));
        serial.setDatabaseName(dir.file(QStringLiteral("SN.db")));
    }
    bool open() { return dir.isValid() && param.open() && serial.open(); }
    ~StoredRows()
    {
        param.close();
        serial.close();
        param = QSqlDatabase();
        serial = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("storedParam"));
        QSqlDatabase::removeDatabase(QStringLiteral("storedSerial"));
    }
};

void Press(WizardParaWidget* w, const char* id)
{
    static_cast<ColorButton*>(w->Control(id))->click();
}

bool EditsRecordWord(const SettingsControl& c)
{
    return c.field && (c.rule == ValueRule::Plain || c.rule == ValueRule::PlusOne)
           && (c.kind == ControlKind::Box || c.kind == ControlKind::Check || c.kind == ControlKind::Combo);
}

// The values a control lets the operator choose: a box its range (and 0 where it takes
// 0 besides), a check box 0 and 1, a combo each item's index.
std::vector<int> Accepted(const SettingsControl& c)
{
    std::vector<int> values;
    if (c.kind == ControlKind::Check)
        return {0, 1};
    if (c.kind == ControlKind::Combo) {
        for (int i = 0; i < int(c.items.size()); ++i)
            values.push_back(i);
        return values;
    }
    const auto accepts = [&c](long long v) { return (v >= c.min && v <= c.max) || (c.use0 && v == 0); };
    // Every value of a short range; of a long one its ends, a stretch after and before
    // them, and each place where the field's load rule changes its answer.
    const long long span = (long long)c.max - c.min;
    for (long long v = c.min; v <= c.max; ++v) {
        if (span <= 300 || v - c.min < 100 || c.max - v < 100)
            values.push_back(int(v));
        else
            v = c.max - 100;
    }
    if (c.use0)
        values.push_back(0);
    const RangeRule& r = FindParamField(c.field)->rule;
    if (r.active) {
        const long long word = c.rule == ValueRule::PlusOne ? 1 : 0;
        for (long long edge : {(long long)r.lo - 1, (long long)r.lo, (long long)r.hi, (long long)r.hi + 1,
                               (long long)r.also - 1, (long long)r.also, (long long)r.also + 1})
            if (accepts(edge + word))
                values.push_back(int(edge + word));
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

QString Where(const SettingsControl& c, int camera, int value, int loaded)
{
    return QStringLiteral("control %1 (%2[%3]) = %4 loads as %5")
        .arg(QLatin1String(c.id), QLatin1String(c.field))
        .arg(camera)
        .arg(value)
        .arg(loaded);
}

}  // namespace

class TestStoredSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FillLanStr(); }
    void zeroThroughTheBoxesLoadsAsZero();
    void everyControlValueLoadsUnchanged_data();
    void everyControlValueLoadsUnchanged();
};

// The alarm area and a camera's gamma confirmed at 0 on their pages: the rows hold 0, the
// next start runs on 0 without a warning, and the pages show 0 again.
void TestStoredSettings::zeroThroughTheBoxesLoadsAsZero()
{
    SettingsRig rig;
    StoredRows rows;
    QVERIFY(rows.open());
    rig.host.cameraCount = 2;
    LoadParamRows(*rig.inForce, rows.param, rows.serial);
    QCOMPARE(rig.inForce->minimum_area, 100);
    QCOMPARE(rig.inForce->gamma[0], 100);
    QCOMPARE(rig.inForce->gamma[1], 100);
    rig.host.fx.save = [&rows] { return SaveParamRows(*gpWPara, rows.param); };

    WizardParaWidget* w = rig.Build();
    rig.Open();
    w->ControlAs<EditBox>("alarmArea")->setValue(0);
    Press(w, "btnToCamera");
    w->ControlAs<EditBox>("gamma")->setValue(0);
    {
        DialogScript script({[](QDialog*) { return 1; }});
        Press(w, "btnConfirm");
        QCOMPARE(script.runs, 1);
    }
    QCOMPARE(rig.inForce->minimum_area, 0);
    QString system4, gammas;
    QVERIFY(SysParam::get(rows.param, QStringLiteral("system4"), &system4) == SysParam::Read::Found);
    QCOMPARE(system4.split(' ').value(14), QStringLiteral("0"));
    QVERIFY(SysParam::get(rows.param, QStringLiteral("numAllDetect"), &gammas) == SysParam::Read::Found);
    QCOMPARE(gammas.split(' ').mid(0, 2), QStringList({"0", "100"}));

    WizardPara next;
    {
        GlogCapture log;
        LoadParamRows(next, rows.param, rows.serial);
        QCOMPARE(log.Matching({QStringLiteral("outside")}), QStringList());
    }
    QCOMPARE(next.minimum_area, 0);
    QCOMPARE(next.gamma[0], 0);
    QCOMPARE(next.gamma[1], 100);

    *rig.inForce = next;
    rig.Open();
    Press(w, "btnToCommon");
    QCOMPARE(w->ControlAs<EditBox>("alarmArea")->value(), 0);
    Press(w, "btnToCamera");
    QCOMPARE(w->ControlAs<EditBox>("gamma")->value(), 0);
}

void TestStoredSettings::everyControlValueLoadsUnchanged_data()
{
    QTest::addColumn<bool>("mode4");
    QTest::newRow("standard screen") << false;
    QTest::newRow("multi-detection screen") << true;
}

// Every control that edits a record word, with every value it accepts (of a long range
// its ends and the edges of the field's load rule), stored as the confirm stores it and
// read back by the load with its range rules: each comes back as it was. The controls
// and the rules are read from their tables, so a later change of either is checked.
void TestStoredSettings::everyControlValueLoadsUnchanged()
{
    QFETCH(bool, mode4);
    StoredRows rows;
    QVERIFY(rows.open());
    std::vector<const SettingsControl*> controls;
    std::vector<std::vector<int>> values;
    std::set<std::pair<std::string, int>> words;
    size_t rounds = 0;
    for (const SettingsControl& c : SettingsControls(mode4)) {
        if (!EditsRecordWord(c))
            continue;
        // Two controls on one word would hide each other's value.
        QVERIFY2(words.insert({c.field, c.element}).second, c.id);
        controls.push_back(&c);
        values.push_back(Accepted(c));
        QVERIFY2(!values.back().empty(), c.id);
        rounds = std::max(rounds, values.back().size());
    }
    QVERIFY(controls.size() > 60);
    QVERIFY(FindControl(mode4, "alarmArea") && FindControl(mode4, "gamma"));

    // Round k sets every control to its k-th value (its last once it has no more); the
    // camera controls set every camera slot, each slot its own value.
    for (size_t k = 0; k < rounds; ++k) {
        WizardPara stored;
        stored.SetUnstoredValues();
        stored.ApplyLoadRules();
        const auto valueOf = [&](size_t i, int camera) {
            const std::vector<int>& v = values[i];
            return v[std::min(k + size_t(camera), v.size() - 1)];
        };
        for (size_t i = 0; i < controls.size(); ++i) {
            const bool perCamera = controls[i]->element == kTuneCamera;
            for (int camera = 0; camera < (perCamera ? 8 : 1); ++camera)
                StoreControlValue(*controls[i], stored, camera, valueOf(i, camera));
        }
        QVERIFY(SaveParamRows(stored, rows.param));

        WizardPara loaded;
        ReadParamDbRows(loaded, rows.param);
        loaded.ApplyLoadRules();
        for (size_t i = 0; i < controls.size(); ++i) {
            const SettingsControl& c = *controls[i];
            const bool perCamera = c.element == kTuneCamera;
            for (int camera = 0; camera < (perCamera ? 8 : 1); ++camera) {
                const int value = valueOf(i, camera);
                const int back = ControlValue(c, loaded, camera);
                QVERIFY2(back == value, qPrintable(Where(c, perCamera ? camera : c.element, value, back)));
            }
        }
    }
}

QTEST_MAIN(TestStoredSettings)
#include "test_storedsettings.moc"
