/*
 * Checks how settings travel between a record and its storage: the rows of PARAM.db and SN.db and
 * the small file sysadd.txt. All tests but the last build a Fixture with real SQLite files, change
 * rows or fields, load or save, and then compare raw row bytes or field values. LoadDatafromFile()
 * and SaveDatatoFile() are not handed a database, so they rely on the connection names the Fixture
 * registers, while the row functions get their connection as an argument. The language, the camera
 * serials, the names and gDNum are globals that outlive a test, so a test has to set those it
 * depends on.
 */
#include "core/catalogue.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "core/wizardpararows.h"
#include "netlink/network.h"
#include "support/filesizelimit.h"
#include "support/glogcapture.h"
#include "support/workdir.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <climits>
#include <cstring>

using Ints = QList<int>;
using Rows = QList<QPair<QString, QByteArray>>;

namespace {

// The installation's PARAM.db and SN.db in a fresh working directory, open under the
// main window's connection names.
struct Fixture {
    // Declared first so that it is destroyed last: the directory must outlive the database
    // handles, which the destructor closes before any member goes.
    WorkDir wd;
    QSqlDatabase param;
    QSqlDatabase serial;

    // Only registers the connections; open() is separate so that a test can check its result. The
    // options apply to PARAM.db alone and must be set before opening, because the driver reads
    // them at that moment.
    explicit Fixture(const QString& options = QString())
    {
        param = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbIn"));
        param.setDatabaseName(wd.file(QStringLiteral("PARAM.db")));
        param.setConnectOptions(options);
        serial = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbT"));
        serial.setDatabaseName(wd.file(QStringLiteral("SN.db")));
        // The serials are global. Setting them all to "0" keeps a serial loaded by an earlier test
        // from being taken for one of this installation.
        for (auto& s : gSerialNB)
            std::strcpy(s, "0");
    }
    // The directory is checked first because SQLite creates a missing file when opening it, so a
    // wrong path need not fail by itself.
    bool open() { return wd.isValid() && param.open() && serial.open(); }
    // removeDatabase() requires that no QSqlDatabase object still refers to the connection, so
    // both handles are replaced by empty ones first. The names must be free again because the next
    // test or data row registers the same two.
    ~Fixture()
    {
        param.close();
        serial.close();
        param = QSqlDatabase();
        serial = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dbIn"));
        QSqlDatabase::removeDatabase(QStringLiteral("dbT"));
    }
};

// Values are bound by position, so quotes and raw bytes reach the database as they are. A failure
// prints the statement with the driver's message, since the caller's QVERIFY only shows that
// something returned false.
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Replaces a row with exactly these bytes, stored as text (invalid UTF-8 included).
bool putRaw(const QSqlDatabase& db, const QString& name, const QByteArray& value)
{
    // A QByteArray is bound as a blob, and the cast turns it into text without converting a byte.
    // Deleting first leaves exactly one row of that name, whether or not there was one before.
    return exec(db, QStringLiteral("delete from sysparam where name=?"), {name})
        && exec(db, QStringLiteral("insert into sysparam values(?, cast(? as text))"), {name, value});
}

// The cast to blob returns the stored bytes without decoding them, so text that is not valid UTF-8
// can be compared too. With rowid order, comparing two snapshots also notices rows that were
// added, removed or moved. A failed query gives an empty list.
Rows rowsOf(const QSqlDatabase& db)
{
    Rows rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select name, cast(value as blob) from sysparam order by rowid"));
    while (q.next())
        rows << qMakePair(q.value(0).toString(), q.value(1).toByteArray());
    return rows;
}

// Returns every row of that name, so comparing with a list of one value also proves that the row
// is not stored twice. A missing row gives an empty list.
QList<QByteArray> valuesOf(const QSqlDatabase& db, const QString& name)
{
    QList<QByteArray> values;
    for (const auto& r : rowsOf(db))
        if (r.first == name)
            values << r.second;
    return values;
}

// The field must exist and hold at least first + count elements; neither is checked here.
Ints elements(const WizardPara& w, const QString& field, int first, int count)
{
    const ParamField* f = FindParamField(field.toLatin1().constData());
    Ints out;
    for (int i = 0; i < count; ++i)
        out << f->ints(w)[first + i];
    return out;
}

// Text fields hold up to 99 bytes and a terminator. The limit of 100 stops the count even if a
// terminator were missing, and the result is a copy that stays valid when the field changes.
QByteArray bytesOf(const char* field)
{
    return QByteArray(field, int(::strnlen(field, 100)));
}

// Every stored number field at random (negatives and the int extremes included),
// every text at random from quotes, SQL, Chinese and four-byte characters.
WizardPara randomRecord(quint32 seed)
{
    // A fixed seed gives the same record on every run, so a failing seed can be repeated.
    QRandomGenerator rng(seed);
    WizardPara w;
    for (const ParamField& f : WizardParaFields()) {
        // A field without a row is never stored and could not come back from the database, so it
        // keeps its new-record value.
        if (f.rows.empty())
            continue;
        if (f.type == ParamType::Text) {
            static const QStringList pieces = {"a", "Z", "'", "\"", ";", "--", " ", "\\", "%1", "张", "開", "é", "😀",
                                               "drop table sysparam", "\t"};
            QByteArray text;
            for (;;) {
                const QByteArray piece = pieces[rng.bounded(int(pieces.size()))].toUtf8();
                // Only whole pieces are added, so a multi-byte character is never cut. At 97
                // bytes, for example, a four-byte character would make 101 and ends the text. The
                // one-in-forty chance also produces short texts, and empty ones when it hits at
                // the first piece.
                if (text.size() + piece.size() > 99 || rng.bounded(40) == 0)
                    break;
                text += piece;
            }
            // The extra byte is the terminating zero that QByteArray keeps behind its data. With
            // at most 99 bytes of text the copy stays within 100.
            std::memcpy(f.text(w), text.constData(), size_t(text.size()) + 1);
            continue;
        }
        for (int i = 0; i < f.count; ++i) {
            static const int extremes[] = {INT_MIN, INT_MAX, -1, 0, 1};
            // About one value in eight is an extreme. The others lie between -100000 and 99999,
            // far outside what many settings allow, which suits a test of plain storage without
            // load rules.
            f.ints(w)[i] = rng.bounded(8) == 0 ? extremes[rng.bounded(5)] : rng.bounded(-100000, 100000);
        }
    }
    return w;
}

}  // namespace

// Each Fixture is local to its test function, so every data row starts from the shipped rows
// again. The connections are also released when a failed check returns early.
class TestParamRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillLanStr(); }
    void firstLoadCreatesDefaultRowsAndKeepsToThem();
    void unreadableValuesAreLogged_data();
    void unreadableValuesAreLogged();
    void numberRows_data();
    void numberRows();
    void textRows_data();
    void textRows();
    void cameraSerials();
    void randomRecordRoundTrips_data();
    void randomRecordRoundTrips();
    void textsAreStoredAsThemselves();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void saveStoresEveryRow();
    void systemFunctionTakesEffectAtNextLoad();
    void zeroLoadsAsStoredNothingStoredAs100_data();
    void zeroLoadsAsStoredNothingStoredAs100();
    void paraGroupFile_data();
    void paraGroupFile();
    void paraGroupFileCutShortKeepsTheGroup();
    void paramsGoOnlyToAConnectedClient_data();
    void paramsGoOnlyToAConnectedClient();
};

void TestParamRows::firstLoadCreatesDefaultRowsAndKeepsToThem()
{
    Fixture fx;
    QVERIFY(fx.open());

    // The shipped rows: each number row with exactly its count of values, the password empty.
    const Rows shipped = rowsOf(fx.param);
    const QStringList shippedNames = {"trigInDelay", "exposeTime", "adjustPlus", "numFailDetect", "numAllDetect",
                                      "isPswUsed",   "password",   "system1",    "system2",       "system3",
                                      "system4",     "sharp",      "contrast",   "system5",       "system6",
                                      "system9"};
    QCOMPARE(int(shipped.size()), int(shippedNames.size()));
    // The values of a row are separated by single spaces, so the number of parts must equal the
    // count the row table gives for that name. The password row is a text and must be empty.
    for (const auto& [name, value] : shipped) {
        QVERIFY2(shippedNames.contains(name), qPrintable(name));
        if (name == QLatin1String("password"))
            QCOMPARE(value, QByteArray());
        else
            QCOMPARE(int(value.split(' ').size()), RowCount(name));
    }

    WizardPara first;
    // This load does more than read: it adds the rows system7, system8 and system10 to system13,
    // which the shipped database lacks, and writes sysadd.txt.
    first.LoadDatafromFile();

    // The created rows hold the new-record values (31 days of images, 2 custom
    // detections), and the alarm output inverted; the shipped system9 row (one skipped
    // detection, 2 region NG warnings) stays as it is.
    const QByteArray zeros = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    QCOMPARE(valuesOf(fx.param, "system7"), QList<QByteArray>{"0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0"});
    QCOMPARE(valuesOf(fx.param, "system8"), QList<QByteArray>{"2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"});
    QCOMPARE(valuesOf(fx.param, "system9"), QList<QByteArray>{"0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 2 0 0 0 0"});
    QCOMPARE(valuesOf(fx.param, "system13"), QList<QByteArray>{"0 0 0 0 0 0 31 0 0 0 0 0 0 0 0 0 0 0 0 0"});
    for (const char* row : {"system10", "system11", "system12"})
        QCOMPARE(valuesOf(fx.param, row), QList<QByteArray>{zeros});
    // A load does not create the plant-link row; it first appears with a save.
    QVERIFY(valuesOf(fx.param, "CntNet").isEmpty());
    QCOMPARE(fx.wd.readText("sysadd.txt"), QStringLiteral("0"));

    // The record holds what the created rows hold: the new-record values.
    const WizardPara fresh;
    QCOMPARE(first.output_initial_state[2], 1);
    QCOMPARE(first.days, 31);
    // Checked against both the number and a new record, so that a default changed in only one of
    // the two places, the record or the created row, is noticed.
    QCOMPARE(first.days, fresh.days);
    QCOMPARE(first.roi_ng_warn_count, 2);
    QCOMPARE(first.roi_ng_warn_count, fresh.roi_ng_warn_count);
    QCOMPARE(first.custom_detect_num, 2);
    QCOMPARE(first.contrast[0], 100);
    QCOMPARE(first.serial_count, 0);
    // The load also copies the number of custom detections into the global.
    QCOMPARE(gDNum, 2);
    QCOMPARE(gaName[6], QStringLiteral("报警"));  // standard names without name.txt

    // The second start loads the very same record and creates nothing more.
    const Rows afterFirst = rowsOf(fx.param);
    // Each line is one name, starting at index 0, so "Door" becomes name 1. Once the file exists,
    // the names it lacks are empty instead of falling back to the standard ones, as name 6 shows
    // below.
    fx.wd.writeText("name.txt", "Mould open\nDoor\n");
    WizardPara second;
    second.LoadDatafromFile();
    QVERIFY(first == second);
    QCOMPARE(gaName[1], QStringLiteral("Door"));
    QVERIFY(gaName[6].isEmpty());
    QCOMPARE(rowsOf(fx.param), afterFirst);
}

// What the load could not take is said once, with the row and the value used.
void TestParamRows::unreadableValuesAreLogged_data()
{
    QTest::addColumn<QString>("sql");         // run on PARAM.db before the load
    QTest::addColumn<QStringList>("pieces");  // one log line holds all of them
    QTest::addColumn<int>("days");            // what the record then holds

    // The x stands at position 8, counted from 0, and ends the reading of the row. The days at
    // position 6 come before it and are still taken, hence 12 and not the default 31.
    QTest::newRow("row that does not parse")
        << "update sysparam set value='0 0 0 0 0 0 12 0 x 0' where name='system13'"
        << QStringList{"W ", "system13", "'0 0 0 0 0 0 12 0 x 0'", "position 8", "use 0"} << 12;
    // All four stored zeros are below the lower limit and each becomes 100, yet they are reported
    // together in one line, which must name the first and the last.
    QTest::newRow("value out of range") << "update sysparam set value='0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0' "
                                           "where name='contrast'"
                                        << QStringList{"W ", "setting contrast (row contrast): [0]=0",
                                                       "[3]=0 outside 1..10000, 100 used"}
                                        << 12;
    // 120 bytes do not fit a text field, so the row is not used at all and the password stays the
    // empty one of a new record.
    QTest::newRow("text too long") << "update sysparam set value='" + QString(120, 'p') + "' where name='password'"
                                   << QStringList{"W ", "password", "120 bytes", "'' used"} << 12;
    // The 12 days stored beforehand are gone with the table, so the record shows the new-record
    // value 31. This is the one case logged as an error, not as a warning.
    QTest::newRow("table missing") << "drop table sysparam"
                                   << QStringList{"E ", "PARAM.db", "no such table: sysparam",
                                                  "every setting keeps its new-record value"}
                                   << 31;
}

void TestParamRows::unreadableValuesAreLogged()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, pieces);
    QFETCH(int, days);

    Fixture fx;
    QVERIFY(fx.open());
    // 12 differs from the default of 31, so the result shows whether the row was read. The case's
    // own statement runs afterwards and may overwrite or drop this row.
    QVERIFY(SysParam::set(fx.param, "system13", "0 0 0 0 0 0 12 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    QVERIFY(exec(fx.param, sql));
    // Capturing begins after the database has been prepared, so only lines from the load are
    // counted.
    GlogCapture log;
    WizardPara w;
    w.LoadDatafromFile();
    QCOMPARE(w.days, days);
    // A line counts only if it contains all the pieces. Exactly one is required: none would hide
    // the problem, and several would repeat it.
    QCOMPARE(log.Matching(pieces).size(), 1);
    // One cause, one line: nothing repeated for every row.
    QVERIFY2(log.Matching({"Parameter count mismatch"}).isEmpty(), qPrintable(log.Lines().join('\n')));
    QVERIFY2(log.Matching({"sysparam read"}).isEmpty(), qPrintable(log.Lines().join('\n')));
}

void TestParamRows::numberRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("first");
    QTest::addColumn<Ints>("expected");

    // Reading stops at the first part that is not a number, so the 4 behind the x is lost and the
    // remaining positions are 0.
    QTest::newRow("a letter ends the row") << "exposeTime" << "1 2 x 4" << "expose_time" << 0 << Ints{1, 2, 0, 0};
    QTest::newRow("missing positions") << "trigInDelay" << "5 -6 7" << "trigInDelay" << 0
                                       << Ints{5, -6, 7, 0, 0, 0, 0, 0};
    QTest::newRow("extra numbers ignored") << "adjustPlus" << "1 2 3 4 5 6" << "adjust_plus" << 0
                                           << Ints{1, 2, 3, 4, 0, 0, 0, 0};
    // "2x" counts as unreadable as a whole: the 2 is not taken from it, and the 3 behind it is not
    // read either.
    QTest::newRow("number glued to letters") << "trigInDelay" << "1 2x 3" << "trigInDelay" << 0
                                             << Ints{1, 0, 0, 0, 0, 0, 0, 0};
    // 99999999999 is above the largest int, 2147483647. It ends the row as a letter would and is
    // neither cut down nor wrapped round.
    QTest::newRow("beyond int") << "trigInDelay" << "1 99999999999 3" << "trigInDelay" << 0
                                << Ints{1, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("int extremes") << "trigInDelay" << "-2147483648 2147483647" << "trigInDelay" << 0
                                  << Ints{INT_MIN, INT_MAX, 0, 0, 0, 0, 0, 0};
    QTest::newRow("empty value") << "system1" << "" << "semi_auto" << 0 << Ints{0};
    // The field sits at position 20, the twenty-first value. Twenty ones end just before it and
    // leave it 0; the next case adds one more and sets it.
    QTest::newRow("system12 of 20 values") << "system12" << "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"
                                           << "enable_detect_cycle" << 0 << Ints{0};
    QTest::newRow("system12 of 21 values") << "system12" << "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"
                                           << "enable_detect_cycle" << 0 << Ints{1};
    QTest::newRow("negative detections") << "system9" << "-1 -1 3 -1 0 0 0 -1" << "output_detect" << 0
                                         << Ints{-1, -1, 3, -1, 0, 0, 0, -1};
    // The first two values go to expose_time[4] and [5]. Elements 6 and 7 keep 30, which shows
    // that the row's following values, all 9, go elsewhere.
    QTest::newRow("camera slots 4 and 5") << "system5" << "700 800 9 9 9 9 9 9" << "expose_time" << 4
                                          << Ints{700, 800, 30, 30};
    QTest::newRow("system function read") << "numFailDetect" << "4 2 0 0 0 0 0 0" << "system_function_set" << 0
                                          << Ints{4};
    QTest::newRow("stop-mold: system9 wins") << "system9" << "0 0 0 0 0 0 0 0 0 0 0 0 0 1" << "enable_stop_mold" << 0
                                             << Ints{1};
    // Both the 5 and the 9 at the end of the row belong to this one field. Positions are read in
    // order, so the later one remains.
    QTest::newRow("spare: last read wins") << "system13" << "0 0 0 0 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9"
                                           << "spare_value" << 0 << Ints{9};
    // This field of the table stands for the global gLan, so the value is read from there even
    // though a record is passed in.
    QTest::newRow("language") << "system2" << "0 0 0 0 0 0 0 0 0 0 0 0 2" << "gLan" << 0 << Ints{2};
}

void TestParamRows::numberRows()
{
    QFETCH(QString, row);
    QFETCH(QString, value);
    QFETCH(QString, field);
    QFETCH(int, first);
    QFETCH(Ints, expected);

    Fixture fx;
    QVERIFY(fx.open());
    QVERIFY(SysParam::set(fx.param, row, value));
    WizardPara w;
    w.LoadDatafromFile();
    QCOMPARE(elements(w, field, first, int(expected.size())), expected);
}

void TestParamRows::textRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QByteArray>("stored");    // raw bytes of the row
    QTest::addColumn<QByteArray>("expected");  // field afterwards; it held "keep" before

    // The character takes three bytes in UTF-8 and the limit counts bytes: 33 of them make 99 and
    // fit, 34 make 102 and do not.
    const QByteArray han = "张";
    QTest::newRow("99 bytes") << "password" << QByteArray(99, 'p') << QByteArray(99, 'p');
    // A text that is too long is not shortened. The whole row is ignored and the field keeps what
    // it held.
    QTest::newRow("100 bytes ignored") << "password" << QByteArray(100, 'p') << QByteArray("keep");
    QTest::newRow("33 Chinese characters") << "CntNet_ProName" << han.repeated(33) << han.repeated(33);
    QTest::newRow("34 Chinese characters ignored") << "CntNet_ProName" << han.repeated(34) << QByteArray("keep");
    QTest::newRow("Chinese technician") << "CntNet_MsgTechName" << QByteArray("张三") << QByteArray("张三");
    // The bytes E9 and FC do not form valid UTF-8 here, so the row is taken as Latin-1 and the
    // field receives the same name in UTF-8.
    QTest::newRow("old Latin-1 row") << "CntNet_MsgTechName" << QByteArray("Jos\xe9 M\xfcller")
                                     << QByteArray("José Müller");
    QTest::newRow("quotes") << "CntNet_UseName" << QByteArray("e'th\"0;--") << QByteArray("e'th\"0;--");
    // An empty row is a valid value and clears the field, unlike the rows that are ignored and
    // leave "keep" standing.
    QTest::newRow("empty") << "CntNet_Operator" << QByteArray() << QByteArray();
}

void TestParamRows::textRows()
{
    QFETCH(QString, row);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);

    Fixture fx;
    QVERIFY(fx.open());
    QVERIFY(putRaw(fx.param, row, stored));
    WizardPara w;
    // A text row has the same name as its field, so one name serves for both. The pointer leads
    // into the record and stays valid during the load, which fills the record in place.
    char* field = FindParamField(row.toLatin1().constData())->text(w);
    std::strcpy(field, "keep");
    w.LoadDatafromFile();
    QCOMPARE(bytesOf(field), expected);
}

void TestParamRows::cameraSerials()
{
    Fixture fx;
    QVERIFY(fx.open());
    // A stored serial is accepted from 9 to 99 bytes. Shorter or longer ones, and the "0" that
    // means none, leave the global as it was, while a missing row sets it to "0".
    const struct {
        int slot;
        QByteArray stored;  // empty: no row
        QByteArray expected;
    } cases[] = {
        {0, "ABCDEFGH", "prev"},                       // 8 bytes: not a serial
        {1, "ABCDEFGHI", "ABCDEFGHI"},                 // 9 bytes
        {2, QByteArray(99, 'S'), QByteArray(99, 'S')}, // the longest
        {3, QByteArray(), "0"},                        // missing row
        {4, QByteArray(100, 'S'), "prev"},             // too long
        {5, "0", "prev"},                              // none bound
    };
    for (const auto& c : cases) {
        // "prev" is not a value the load would produce, so finding it afterwards proves that the
        // slot was left alone.
        std::strcpy(gSerialNB[c.slot], "prev");
        const QString row = QStringLiteral("serialNB%1").arg(c.slot);
        if (c.stored.isEmpty())
            QVERIFY(exec(fx.serial, "delete from sysparam where name=?", {row}));
        else
            QVERIFY(putRaw(fx.serial, row, c.stored));
    }
    WizardPara w;
    w.LoadDatafromFile();
    for (const auto& c : cases)
        QCOMPARE(bytesOf(gSerialNB[c.slot]), c.expected);
    // Only slots 1 and 2 held an acceptable serial. The "prev" texts still standing in other slots
    // are not counted.
    QCOMPARE(w.serial_count, 2);
    // The missing row has also been created in SN.db, so the next load finds it.
    QCOMPARE(valuesOf(fx.serial, "serialNB3"), QList<QByteArray>{"0"});
}

void TestParamRows::randomRecordRoundTrips_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 20240601u, 0xC0FFEEu})
        QTest::addRow("seed %u", seed) << seed;
}

void TestParamRows::randomRecordRoundTrips()
{
    QFETCH(quint32, seed);
    Fixture fx;
    QVERIFY(fx.open());
    const WizardPara saved = randomRecord(seed);
    const int savedLan = QRandomGenerator(seed).bounded(-5, 5);
    // This must come after randomRecord(): the language has a row too, so filling its table entry
    // has just overwritten the global.
    gLan = savedLan;
    QVERIFY(SaveParamRows(saved, fx.param));

    // Every row position reads back into its fields exactly what was written there.
    gLan = 12345;
    WizardPara back;
    // Reads the rows without correcting them, so even values outside a setting's range must return
    // exactly as written.
    ReadParamDbRows(back, fx.param);
    for (const QString& row : SaveRowOrder()) {
        if (TextRows().contains(row)) {
            const ParamField* f = FindParamField(row.toLatin1().constData());
            QCOMPARE(bytesOf(f->text(back)), bytesOf(f->text(saved)));
            continue;
        }
        // A row position can belong to several fields, and each slot says whether it takes part in
        // loading, saving or both. The expected number is what the saving slot wrote, or 0 if no
        // slot saves there.
        const auto positions = RowSlots(row);
        for (int p = 0; p < int(positions.size()); ++p) {
            int written = 0;
            for (const RowSlot& s : positions[p])
                if (s.use != RowUse::LoadOnly)
                    written = s.field == FindParamField("gLan") ? savedLan : s.field->ints(saved)[s.element];
            // Every field that loads from this position must now hold that number, including those
            // that are only loaded. A slot that is only saved is skipped, since reading does not
            // touch it.
            for (const RowSlot& s : positions[p]) {
                if (s.use == RowUse::SaveOnly)
                    continue;
                QVERIFY2(s.field->ints(back)[s.element] == written,
                         qPrintable(QStringLiteral("%1 %2: %3[%4]").arg(row).arg(p).arg(s.field->name).arg(s.element)));
            }
        }
    }

    // A loaded record is stored and loaded again unchanged.
    WizardPara loaded;
    // The load rules may correct the random values, so this record is not compared with the saved
    // one. The first load settles the values, and from then on saving and loading must not change
    // anything.
    LoadParamRows(loaded, fx.param, fx.serial);
    const int loadedLan = gLan;
    QVERIFY(SaveParamRows(loaded, fx.param));
    WizardPara again;
    LoadParamRows(again, fx.param, fx.serial);
    QVERIFY(loaded == again);
    // The language is a global, so the comparison of the two records does not cover it.
    QCOMPARE(gLan, loadedLan);
}

void TestParamRows::textsAreStoredAsThemselves()
{
    Fixture fx;
    QVERIFY(fx.open());
    WizardPara w;
    // The quote and the semicolon would end the value and start a new statement if the text were
    // pasted into the SQL instead of being bound.
    const QByteArray password = "it's \"x\"; drop table sysparam; --";
    const QByteArray tech = "张三";
    const QByteArray op = "O'Brien 李四";
    std::strcpy(w.password, password.constData());
    std::strcpy(w.CntNet_MsgTechName, tech.constData());
    std::strcpy(w.CntNet_Operator, op.constData());
    QVERIFY(w.SaveDatatoFile());
    QCOMPARE(valuesOf(fx.param, "password"), QList<QByteArray>{password});
    QCOMPARE(valuesOf(fx.param, "CntNet_MsgTechName"), QList<QByteArray>{tech});
    QCOMPARE(valuesOf(fx.param, "CntNet_Operator"), QList<QByteArray>{op});

    // Load, save, load: nothing turns into question marks.
    for (int round = 0; round < 2; ++round) {
        // The second round reads what the first one wrote, so a conversion that damages the text
        // only on saving is found as well.
        WizardPara back;
        back.LoadDatafromFile();
        QCOMPARE(bytesOf(back.password), password);
        QCOMPARE(bytesOf(back.CntNet_MsgTechName), tech);
        QCOMPARE(bytesOf(back.CntNet_Operator), op);
        QVERIFY(back.SaveDatatoFile());
    }
}

void TestParamRows::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only database") << "readonly";
    QTest::newRow("refused halfway") << "trigger";
    QTest::newRow("connection closed") << "closed";
}

void TestParamRows::failedSaveChangesNothing()
{
    QFETCH(QString, how);
    // The stored state: a first start has created system7..13, then a save the CntNet rows.
    Fixture fx;
    QVERIFY(fx.open());
    WizardPara w;
    w.LoadDatafromFile();
    QVERIFY(w.SaveDatatoFile());
    // The abort undoes only the refused statement. Rows the same save has already updated go back
    // only if the whole save runs in one transaction, which is what this case proves.
    if (how == "trigger")
        QVERIFY(exec(fx.param, "create trigger refuse before update on sysparam when new.name='system9' "
                               "begin select raise(abort, 'refused'); end"));
    // Taken while the connection is open, since the helper would return an empty list from a
    // closed one.
    const Rows before = rowsOf(fx.param);

    // Same working directory, reopened the way the case needs it.
    fx.param.close();
    // Connect options count only when the connection is opened, which is why it was closed first.
    // In the "closed" case it is left shut for the save.
    if (how == "readonly")
        fx.param.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (how != "closed")
        QVERIFY(fx.param.open());

    WizardPara changed = w;
    // Several rows are changed, number rows and a text, so that a save that got only part of the
    // way would show in the comparison.
    changed.trigInDelay[0] = 42;
    changed.contrast[3] = 77;
    changed.output_detect[0] = -1;
    std::strcpy(changed.password, "new");
    QVERIFY(!changed.SaveDatatoFile());

    fx.param.close();
    // The read-only option is removed and the file reopened, so that the rows are read back the
    // same way in all three cases.
    fx.param.setConnectOptions(QString());
    QVERIFY(fx.param.open());
    QCOMPARE(rowsOf(fx.param), before);
}

void TestParamRows::saveStoresEveryRow()
{
    Fixture fx;
    QVERIFY(fx.open());
    // A database that lost some of its rows, and has never seen system7..13 or CntNet.
    QVERIFY(exec(fx.param, "delete from sysparam where name in ('sharp', 'password', 'system4')"));
    // This record was never loaded, so the save cannot rely on a load having created the missing
    // rows.
    WizardPara w;
    w.sharp[2] = 5;
    w.minimum_area = 300;
    std::strcpy(w.password, "pw");
    QVERIFY(SaveParamRows(w, fx.param));
    // Exactly one row for every name: lost rows are added, rows that exist are replaced and not
    // doubled.
    for (const QString& row : SaveRowOrder())
        QVERIFY2(valuesOf(fx.param, row).size() == 1, qPrintable(row));
    QCOMPARE(valuesOf(fx.param, "sharp"), QList<QByteArray>{"0 0 5 0"});
    QCOMPARE(valuesOf(fx.param, "password"), QList<QByteArray>{"pw"});
    // The area is the last of fifteen values, at position 14. The positions before it are written
    // as 0.
    QCOMPARE(valuesOf(fx.param, "system4"), QList<QByteArray>{"0 0 0 0 0 0 0 0 0 0 0 0 0 0 300"});
    QCOMPARE(valuesOf(fx.param, "CntNet"), QList<QByteArray>{"0 1 3 0 0 6 1 10000"});
}

void TestParamRows::systemFunctionTakesEffectAtNextLoad()
{
    Fixture fx;
    QVERIFY(fx.open());
    WizardPara w;
    w.LoadDatafromFile();
    QCOMPARE(w.system_function, 0);
    // The chosen function and the one in force are separate fields. Saving stores the choice as
    // the first value of numFailDetect but leaves the running function alone, so the mode cannot
    // change in the middle of a run.
    w.system_function_set = 4;
    QVERIFY(w.SaveDatatoFile());
    QCOMPARE(w.system_function, 0);
    // value(0) gives an empty text if the row is missing, so the comparison fails instead of
    // reading past the list. The space behind the 4 excludes numbers such as 40.
    QCOMPARE(valuesOf(fx.param, "numFailDetect").value(0).left(2), QByteArray("4 "));

    WizardPara next;
    next.LoadDatafromFile();
    QCOMPARE(next.system_function, 4);
    QCOMPARE(next.system_function_set, 4);
    QCOMPARE(gDNum, next.custom_detect_num);
}

// The alarm area and the gammas take a stored 0 as it is (their boxes offer it), and
// 100 where PARAM.db holds nothing for them: 0 there would make every blob of a defect
// region an NG.
void TestParamRows::zeroLoadsAsStoredNothingStoredAs100_data()
{
    QTest::addColumn<QString>("system4");       // "-": row deleted
    QTest::addColumn<QString>("numAllDetect");  // "-": row deleted
    QTest::addColumn<QString>("damage");        // "": none; "no table"; "not a database"
    QTest::addColumn<int>("area");
    QTest::addColumn<Ints>("gamma");

    // Fifteen values, of which the last is the alarm area. The 3 before it belongs to another
    // setting.
    const QString area0 = "0 0 0 0 0 0 0 0 0 0 0 0 0 3 0";
    const Ints all0(8, 0), all100(8, 100);
    QTest::newRow("0 stored") << area0 << "0 0 0 0 0 0 0 0" << "" << 0 << all0;
    QTest::newRow("in range as before") << "0 0 0 0 0 0 0 0 0 0 0 0 0 3 100000" << "1 250 10000 7 1 1 1 1" << ""
                                        << 100000 << Ints{1, 250, 10000, 7, 1, 1, 1, 1};
    // One step outside the range is enough: -1 and 10001 become 100, while the fives next to them
    // stay. The row before shows that 10000 itself is still accepted.
    QTest::newRow("out of range") << "0 0 0 0 0 0 0 0 0 0 0 0 0 3 -1" << "-1 10001 5 5 5 5 5 5" << "" << 100
                                  << Ints{100, 100, 5, 5, 5, 5, 5, 5};
    QTest::newRow("rows missing") << "-" << "-" << "" << 100 << all100;
    // Here system4 ends one value before the area, which therefore becomes 100. The three gammas
    // that are stored stay 0, and only the five missing ones become 100.
    QTest::newRow("rows short") << "0 0 0 0 0 0 0 0 0 0 0 0 0 3" << "0 0 0" << "" << 100
                                << Ints{0, 0, 0, 100, 100, 100, 100, 100};
    QTest::newRow("rows empty") << "" << "" << "" << 100 << all100;
    // The x ends the row before the area is reached, so the 0 stored behind it counts as not
    // stored. For the gammas, the two zeros before the x are kept and the rest become 100.
    QTest::newRow("a letter before them") << "0 0 0 0 0 0 0 0 0 0 0 0 x 3 0" << "0 0 x 0 0 0 0 0" << "" << 100
                                          << Ints{0, 0, 100, 100, 100, 100, 100, 100};
    QTest::newRow("no table") << area0 << "0 0 0 0 0 0 0 0" << "no table" << 100 << all100;
    QTest::newRow("not a database") << area0 << "0 0 0 0 0 0 0 0" << "not a database" << 100 << all100;
}

void TestParamRows::zeroLoadsAsStoredNothingStoredAs100()
{
    QFETCH(QString, system4);
    QFETCH(QString, numAllDetect);
    QFETCH(QString, damage);
    QFETCH(int, area);
    QFETCH(Ints, gamma);

    Fixture fx;
    QVERIFY(fx.open());
    for (const auto& [row, value] : {std::pair{QStringLiteral("system4"), system4},
                                     std::pair{QStringLiteral("numAllDetect"), numAllDetect}}) {
        // "-" removes the row, while an empty text stores an empty row. Both must lead to 100, but
        // they reach the load in different ways.
        if (value == QLatin1String("-"))
            QVERIFY(exec(fx.param, QStringLiteral("delete from sysparam where name=?"), {row}));
        else
            QVERIFY(SysParam::set(fx.param, row, value));
    }
    if (damage == QLatin1String("no table"))
        QVERIFY(exec(fx.param, QStringLiteral("drop table sysparam")));
    if (damage == QLatin1String("not a database")) {
        // The file is replaced while the connection is closed. Opening it again still succeeds
        // because SQLite looks at the content only with the first statement, so the load is the
        // first to meet the damage.
        fx.param.close();
        fx.wd.writeText(QStringLiteral("PARAM.db"), QByteArray(4096, 'x'));
        QVERIFY(fx.param.open());
    }

    // A start after one that ran on other values: nothing of those is kept.
    WizardPara w;
    // 55 is a permitted value for both settings, so a range check would not correct it. If it were
    // still there after the load, it would show up as a leftover.
    w.minimum_area = 55;
    std::fill_n(w.gamma, 8, 55);
    w.LoadDatafromFile();
    QCOMPARE(w.minimum_area, area);
    QCOMPARE(elements(w, "gamma", 0, 8), gamma);
}

void TestParamRows::paraGroupFile_data()
{
    // A null array and an empty one are different here: QByteArray() writes no file,
    // QByteArray("") writes a file of zero bytes.
    QTest::addColumn<QByteArray>("content");  // null: no file
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("fileAfter");
    QTest::newRow("missing file is created") << QByteArray() << 0 << "0";
    QTest::newRow("number and line end") << QByteArray("7\n") << 7 << "7\n";
    QTest::newRow("negative") << QByteArray("-3") << -3 << "-3";
    // Content that is not a number gives group 0, but the load leaves the file as it is. It writes
    // the file only when there is none.
    QTest::newRow("not a number") << QByteArray("abc") << 0 << "abc";
    QTest::newRow("empty file") << QByteArray("") << 0 << "";
}

void TestParamRows::paraGroupFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, group);
    QFETCH(QString, fileAfter);
    Fixture fx;
    QVERIFY(fx.open());
    if (!content.isNull())
        fx.wd.writeText("sysadd.txt", content);
    WizardPara w;
    // No case expects 99, so every row proves that the load has set the group.
    w.para_group = 99;
    w.LoadDatafromFile();
    QCOMPARE(w.para_group, group);
    QCOMPARE(fx.wd.readText("sysadd.txt"), fileAfter);

    w.para_group = 12;
    QVERIFY(w.SaveAddFile());
    QCOMPARE(fx.wd.readText("sysadd.txt"), QStringLiteral("12\n"));
}

void TestParamRows::paraGroupFileCutShortKeepsTheGroup()
{
    Fixture fx;
    QVERIFY(fx.open());
    fx.wd.writeText("sysadd.txt", "7\n");
    WizardPara w;
    w.para_group = 12;
    {
        // The disk takes one byte of the new number, then no more.
        FileSizeLimit full(1);
        // Without the limit in force, the save below would succeed and the test would say nothing
        // about a full disk.
        QVERIFY(full.isValid());
        QVERIFY(!w.SaveAddFile());
    }
    // The new text "12" with its line end needs three bytes and only one fits. The old number must
    // survive complete, which rules out shortening the file before the new content has been
    // written.
    QCOMPARE(fx.wd.readText("sysadd.txt"), QStringLiteral("7\n"));
    // Only sysadd.txt itself may match; a half-written helper file with the same beginning would
    // be a second entry.
    QVERIFY(QDir(fx.wd.path()).entryList({"sysadd*"}, QDir::Files | QDir::Hidden).size() == 1);
    // The record still holds 12 from the failed save, and the load brings it back to the stored 7.
    w.LoadDatafromFile();
    QCOMPARE(w.para_group, 7);
}

void TestParamRows::paramsGoOnlyToAConnectedClient_data()
{
    QTest::addColumn<int>("enable");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("client");
    QTest::addColumn<bool>("sends");
    // The first three rows each take away one condition and keep the other two, so each condition
    // is shown to be needed by itself.
    QTest::newRow("link off") << 0 << true << true << false;
    QTest::newRow("not listening") << 1 << false << true << false;
    QTest::newRow("no client") << 1 << true << false << false;
    QTest::newRow("client connected") << 1 << true << true << true;
}

void TestParamRows::paramsGoOnlyToAConnectedClient()
{
    QFETCH(int, enable);
    QFETCH(bool, listening);
    QFETCH(bool, client);
    WorkDir wd(false);  // no PARAM.db: the link stays closed and listens nowhere
    CNT_Net net;
    // The state of the link is set by hand, so the decision is tested without a socket or a real
    // client.
    net.linkOpen = listening;
    net.clientAlive = client;
    WizardPara inForce;
    inForce.cnt_net_enable = enable;
    QTEST(ShouldSendParams(&inForce, &net), "sends");
    // A missing record or a missing link means that nothing is sent. Both are tried after the
    // valid pair, so neither pointer may be used before it has been checked.
    QVERIFY(!ShouldSendParams(nullptr, &net));
    QVERIFY(!ShouldSendParams(&inForce, nullptr));
}

QTEST_GUILESS_MAIN(TestParamRows)
#include "test_paramrows.moc"
