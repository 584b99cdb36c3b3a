// The cycle-time export: the query lines of a range, the tool's workbook read back, the
// viewer's export on a scripted disk, and its range dialog on the panel.

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/windowlink.h"
#include "records/cycleexport.h"
#include "records/detectcyclesql.h"
#include "records/dayrowsmodel.h"
#include "records/detectcyclewidget.h"
#include "records/readfaultline.h"
#include "records/storeread.h"
#include "support/kitrig.h"
#include "support/lockholder.h"
#include "support/panelchild.h"
#include "support/sqlitewaits.h"
#include "support/workdir.h"
#include "uikit/dialoganswer.h"
#include "uikit/editdatetime.h"
#include "uikit/messagebox.h"
#include "xlsxread.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

const QByteArray kBlkid = "/dev/sda2: UUID=\"11-22\" TYPE=\"ext4\"\n/dev/sdb1: UUID=\"AB-CD\" TYPE=\"vfat\"\n";

QDateTime T(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// A day file with one cycle per start, each 12.5 s long unless lengths says otherwise.
void MakeDay(const QString& file, const QStringList& starts, const QStringList& lengths = {})
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE detect_cycle(idx INTEGER PRIMARY KEY, roundstart VARCHAR(32) NOT NULL, "
                       "roundtime VARCHAR(32) NOT NULL)"));
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY(q.exec(QStringLiteral("INSERT INTO detect_cycle(roundstart, roundtime) VALUES('%1', '%2')")
                               .arg(starts.at(i), lengths.value(i, QStringLiteral("12.5")))));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// Runs statement on a connection of its own to file.
bool Exec(const QString& file, const QString& statement)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dayChange"));
        db.setDatabaseName(file);
        done = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dayChange"));
    return done;
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PutBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The start texts of the rows the viewer shows, top to bottom.
QStringList Starts(const DetectCycleWidget& viewer)
{
    QStringList starts;
    if (const QAbstractItemModel* model = viewer.tableModel())
        for (int row = 0; row < model->rowCount(); ++row)
            starts << model->index(row, 1).data().toString();
    return starts;
}

class ClockAt {
public:
    explicit ClockAt(const QDateTime& at) : now(at) { SetAppClock([this] { return now; }); }
    ~ClockAt() { SetAppClock({}); }
    QDateTime now;
};

struct AnswererGuard {
    explicit AnswererGuard(DialogAnswerer a) : previous(SetDialogAnswerer(std::move(a))) {}
    ~AnswererGuard() { SetDialogAnswerer(previous); }
    DialogAnswerer previous;
};

// The export tool's stand-in in the working folder: it writes a small file below cnt_net
// and reports it as the real tool does, then either waits until its standard input is
// closed (the report is read long before the end), or ends at once; or it ends without
// a report.
enum class StandIn { ReportThenWait, ReportAndEnd, NoReport };

void PlaceStandIn(const WorkDir& wd, StandIn kind)
{
    QByteArray script = "#!/bin/sh\n";
    if (kind == StandIn::NoReport) {
        script += "echo 'export failed'\nexit 1\n";
    } else {
        script += "f=./cnt_net/DetectCycle_$$.xlsx\nprintf 'cycles of %s' $$ > \"$f\"\n"
                  "printf '%s export finished\\n' \"$f\"\n";
        if (kind == StandIn::ReportThenWait)
            script += "cat > /dev/null\n";
    }
    wd.writeText("cnt_net/xls", script);
    QFile::setPermissions(wd.file("cnt_net/xls"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The main window as the viewer's windows find it, for the scope.
class MainWindowStandIn {
public:
    explicit MainWindowStandIn(QWidget* window) : previous(MainWindowLink().window)
    {
        MainWindowLink().window = window;
    }
    ~MainWindowStandIn() { MainWindowLink().window = previous; }

private:
    QObject* previous;
};

// Runs one row of a test function in a child process whose screen is the panel's.
void RunOnPanel(QSize panel, const QString& function, const QString& row)
{
    const PanelChildRun run = RunAtPanelSize(panel, function + ':' + row);
    QVERIFY2(run.passed, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("PASS   : TestCycleExport::%1(%2)").arg(function, row)),
             qPrintable(run.output));
}

// Taps the dialog's button by its caption where the panel shows it, after checking that
// the dialog is a window of its own, whole on the screen, and that the window system
// finds the button under its centre.
void TapOnPanel(QWidget* dialog, const QString& caption)
{
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY2(dialog->isWindow(), "the range dialog lies inside another window");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = dialog->frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("the range dialog at %1,%2 %3x%4 leaves the screen")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())));
    QPushButton* button = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == caption)
            button = b;
    QVERIFY2(button, qPrintable(caption));
    const QPoint centre = button->mapToGlobal(button->rect().center());
    QCOMPARE(QApplication::widgetAt(centre), button);
    QWindow* window = QGuiApplication::topLevelAt(centre);
    QVERIFY(window);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(centre));
}

}  // namespace

class TestCycleExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        FillLanStr();
        // Whether the viewer waited for a held file is told by SQLite's sleeps.
        QVERIFY(SqliteWaits::Watch());
    }
    void queryLinesOfARange();
    void dialogRefusesAnEndBeforeTheStart();
    void toolWritesOneSheetPerDay();
    void everyFileOpenedOnceEveryCycleKept();
    void viewerShowsArchiveWhileCyclesGoToTheDayFile();
    void viewerSaysTheDayItCannotRead_data();
    void viewerSaysTheDayItCannotRead();
    void viewerNamesTheDayFileByItsDay();
    void exportReachesTheDisk();
    void toolThatCannotStartIsAFailure();
    void refusedWriteAsksAgain();
    void exportTwiceWhileTheToolEnds_data();
    void exportTwiceWhileTheToolEnds();
    void rangeDialogOnThePanel_data();
    void rangeDialogOnThePanel();
};

void TestCycleExport::queryLinesOfARange()
{
    QCOMPARE(CycleQueryLines(T("2024-01-03 08:00:00.000"), T("2024-01-03 09:00:00.000")).size(), 1);
    const QStringList three = CycleQueryLines(T("2024-01-03 10:00:00.000"), T("2024-01-05 08:30:00.000"));
    const QString p = QStringLiteral("SELECT roundstart,roundtime FROM detect_cycle WHERE roundstart BETWEEN "
                                     "datetime(\"%1\") AND datetime(\"%2\")");
    QCOMPARE(three, (QStringList{p.arg("2024-01-03 10:00:00.000", "2024-01-03 23:59:59.999"),
                                 p.arg("2024-01-04 00:00:00.000", "2024-01-04 23:59:59.999"),
                                 p.arg("2024-01-05 00:00:00.000", "2024-01-05 08:30:00.000")}));
    QVERIFY(CycleQueryLines(T("2024-01-05 10:00:00.000"), T("2024-01-03 10:00:00.000")).isEmpty());
    QString from;
    QString to;
    QVERIFY(ParseCycleQueryLine(three.at(1), &from, &to));
    QCOMPARE(from, QStringLiteral("2024-01-04 00:00:00.000"));
    QCOMPARE(to, QStringLiteral("2024-01-04 23:59:59.999"));
    for (const QString& bad : {three.at(0) + "; DROP TABLE detect_cycle", three.at(0).left(60), QString("x"),
                               p.arg("2024-01-04 00:00:00.000", "2024-13-04 23:59:59.999")})
        QVERIFY2(!ParseCycleQueryLine(bad, &from, &to), qPrintable(bad));
}

void TestCycleExport::dialogRefusesAnEndBeforeTheStart()
{
    WorkDir wd(false);
    ExportDialog dialog(nullptr);
    dialog.startField()->setDateTime(T("2024-01-03 10:00:00.000"));
    dialog.endField()->setDateTime(T("2024-01-05 08:30:00.000"));
    dialog.show();
    dialog.acceptedDialog();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QString written = wd.readText("sql.txt");
    QCOMPARE(written.count('\n'), 3);
    QVERIFY(written.endsWith("datetime(\"2024-01-05 08:30:00.000\")\n"));

    ExportDialog refused(nullptr);
    refused.startField()->setDateTime(T("2024-01-05 08:30:00.000"));
    refused.endField()->setDateTime(T("2024-01-03 10:00:00.000"));
    refused.show();
    refused.acceptedDialog();
    QVERIFY(refused.isVisible());
    QCOMPARE(wd.readText("sql.txt"), written);
}

void TestCycleExport::toolWritesOneSheetPerDay()
{
    WorkDir wd;
    QVERIFY(QFile::exists(wd.file("cnt_net/xls")));
    QDir().mkpath(wd.file("DetectCycle"));
    MakeDay(wd.file("DetectCycle/2024-01-03.db"),
            {"2024-01-03 09:59:59.999", "2024-01-03 10:00:00.000", "2024-01-03 23:59:59.500"});
    MakeDay(wd.file("DetectCycle.db"), {"2024-01-04 00:00:00.000", "2024-01-04 12:00:00.000", "2024-01-05 08:30:00.001"});
    QByteArray lines = "garbage line\n";
    for (const QString& line : CycleQueryLines(T("2024-01-03 10:00:00.000"), T("2024-01-05 08:30:00.000")))
        lines += line.toUtf8() + "\n";
    lines += "SELECT * FROM sqlite_master\n";
    wd.writeText("sql.txt", lines);

    QProcess tool;
    tool.setWorkingDirectory(wd.path());
    tool.start(wd.file("cnt_net/xls"), {});
    QVERIFY(tool.waitForFinished(30000));
    const QString report = QString::fromLocal8Bit(tool.readAll()).trimmed();
    QVERIFY2(report.endsWith(" export finished"), qPrintable(report));
    const QString path = report.section(' ', 0, 0);
    QVERIFY(path.startsWith("./cnt_net/") && path.endsWith(".xlsx"));

    const QJsonObject book = ReadWorkbook(wd.file(path));
    QCOMPARE(book.value("sheets").toArray().toVariantList(),
             (QVariantList{"2024-01-03", "2024-01-04", "2024-01-05"}));
    const QJsonObject rows = book.value("rows").toObject();
    auto column0 = [&](const char* sheet) {
        QStringList starts;
        for (const QJsonValue& row : rows.value(sheet).toArray())
            starts << row.toArray().at(0).toObject().value("v").toString();
        return starts;
    };
    QCOMPARE(column0("2024-01-03"), (QStringList{"检测时间", "2024-01-03 10:00:00.000", "2024-01-03 23:59:59.500"}));
    QCOMPARE(column0("2024-01-04"), (QStringList{"检测时间", "2024-01-04 00:00:00.000", "2024-01-04 12:00:00.000"}));
    QCOMPARE(column0("2024-01-05"), QStringList{"检测时间"});
    const QJsonObject length = rows.value("2024-01-03").toArray().at(1).toArray().at(1).toObject();
    QCOMPARE(length.value("t").toString(), QStringLiteral("n"));
    QCOMPARE(length.value("v").toDouble(), 12.5);
    // The stores were only read.
    QCOMPARE(QFileInfo(wd.file("DetectCycle.db-wal")).exists(), false);
}

// An archive holds the cycles from its date to the next start-up, days later perhaps,
// and one made after the clock was set back holds cycles dated before its name. Every
// file is opened once for the whole range, and each day's sheet gets all its cycles in
// order of their start, whichever files hold them.
void TestCycleExport::everyFileOpenedOnceEveryCycleKept()
{
    WorkDir wd(false);
    QDir().mkpath(wd.file("DetectCycle"));
    MakeDay(wd.file("DetectCycle/2024-01-01.db"), {"2024-01-01 10:00:00.000", "2024-01-02 23:00:00.000"});
    MakeDay(wd.file("DetectCycle/2024-01-03.db"),
            {"2024-01-03 08:00:00.000", "2024-01-04 09:00:00.000", "2024-01-05 10:00:00.000", "2024-01-05 23:59:59.999"});
    // Begun on the 6th; the clock was set back to the 4th for a while.
    MakeDay(wd.file("DetectCycle/2024-01-06.db"),
            {"2024-01-06 07:00:00.000", "2024-01-04 08:30:00.000", "2024-01-04 09:30:00", "2024-01-04 10:00:00.000"},
            {"12.5", "7", "8.5", "n/a"});
    MakeDay(wd.file("DetectCycle/2024-01-09.db"), {"2024-01-09 08:00:00.000"});
    MakeDay(wd.file("DetectCycle.db"), {"2024-01-07 06:00:00.000", "2024-01-07 12:00:00.000"});
    QByteArray lines;
    for (const QString& line : CycleQueryLines(T("2024-01-03 00:00:00.000"), T("2024-01-07 08:00:00.000")))
        lines += line.toUtf8() + "\n";
    wd.writeText("sql.txt", lines);

    QStringList opened;
    QVERIFY(ExportCycleTimes("sql.txt", "cycles.xlsx", [&](const QString& file) { opened << file; }));
    opened.sort();
    // The archive of the 9th was begun after the range: it cannot hold it.
    QCOMPARE(opened, (QStringList{"DetectCycle.db", "DetectCycle/2024-01-01.db", "DetectCycle/2024-01-03.db",
                                  "DetectCycle/2024-01-06.db"}));

    const QJsonObject book = ReadWorkbook(wd.file("cycles.xlsx"));
    QCOMPARE(book.value("sheets").toArray().size(), 5);
    const QJsonObject rows = book.value("rows").toObject();
    auto sheet = [&](const char* name) {
        QStringList cells;
        for (const QJsonValue& row : rows.value(name).toArray())
            cells << row.toArray().at(0).toObject().value("v").toString() + " " +
                         row.toArray().at(1).toObject().value("v").toVariant().toString();
        return cells.mid(1);  // below the header
    };
    QCOMPARE(sheet("2024-01-03"), QStringList{"2024-01-03 08:00:00.000 12.5"});
    QCOMPARE(sheet("2024-01-04"), (QStringList{"2024-01-04 08:30:00.000 7", "2024-01-04 09:00:00.000 12.5",
                                               "2024-01-04 09:30:00 8.5", "2024-01-04 10:00:00.000 n/a"}));
    QCOMPARE(sheet("2024-01-05"), (QStringList{"2024-01-05 10:00:00.000 12.5", "2024-01-05 23:59:59.999 12.5"}));
    QCOMPARE(sheet("2024-01-06"), QStringList{"2024-01-06 07:00:00.000 12.5"});
    QCOMPARE(sheet("2024-01-07"), QStringList{"2024-01-07 06:00:00.000 12.5"});
}

void TestCycleExport::viewerShowsArchiveWhileCyclesGoToTheDayFile()
{
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    QDir().mkpath(wd.file("DetectCycle"));
    wd.writeText("DetectCycle/time.txt", "2024-01-05");
    MakeDay(wd.file("DetectCycle/2024-01-03.db"), {"2024-01-03 10:00:00.000"});
    MakeDay(wd.file("DetectCycle/2024-01-04.db"), {"2024-01-04 10:00:00.000", "2024-01-04 11:00:00.000"});
    delete DetectCycleSQL::instance;
    {
        DetectCycleWidget viewer(nullptr);
        QCOMPARE(viewer.dayModel()->stringList(), (QStringList{"2024-01-05", "2024-01-04", "2024-01-03"}));
        viewer.listDataChanged(viewer.dayModel()->index(1));
        QCOMPARE(viewer.shownFile(), QStringLiteral("DetectCycle/2024-01-04.db"));
        QCOMPARE(viewer.tableModel()->rowCount(), 2);

        QVERIFY(DetectCycleSQL::Instance()->insertDate({"2024-01-05 09:00:00.000", 30.0}));
        viewer.listDataChanged(viewer.dayModel()->index(1));
        QCOMPARE(viewer.tableModel()->rowCount(), 2);
        QCOMPARE(viewer.shownFile(), QStringLiteral("DetectCycle/2024-01-04.db"));

        viewer.listDataChanged(viewer.dayModel()->index(0));
        QCOMPARE(viewer.shownFile(), QStringLiteral("DetectCycle.db"));
        QCOMPARE(viewer.tableModel()->rowCount(), 1);
        viewer.closeAction();
    }
    delete DetectCycleSQL::instance;
}

void TestCycleExport::viewerSaysTheDayItCannotRead_data()
{
    QTest::addColumn<QString>("day");   // the day file shown
    QTest::addColumn<QString>("kind");  // what keeps it from reading
    QTest::addColumn<QString>("how");   // how it comes to be shown: opening, shown again, tap
    QTest::addColumn<int>("fault");
    const QString archive = QStringLiteral("DetectCycle/2024-01-04.db");
    const QString dayFile = QStringLiteral("DetectCycle.db");
    QTest::newRow("archived day held, tapped") << archive << "held" << "tap" << int(StoreReadFault::Held);
    QTest::newRow("archived day not a database, tapped") << archive << "text" << "tap"
                                                         << int(StoreReadFault::NotDatabase);
    QTest::newRow("archived day without its table, tapped") << archive << "notable" << "tap"
                                                            << int(StoreReadFault::NoTable);
    QTest::newRow("archived day gone since the list, tapped") << archive << "gone" << "tap"
                                                              << int(StoreReadFault::Unreadable);
    QTest::newRow("archived day without cycles, tapped") << archive << "empty" << "tap" << int(StoreReadFault::None);
    QTest::newRow("archived day in write-ahead mode held, tapped")
        << archive << "walheld" << "tap" << int(StoreReadFault::Held);
    // DetectCycle.db itself: the store keeps it open in write-ahead mode, so no other
    // program can keep readers out of it; what it can do is drop the table.
    QTest::newRow("DetectCycle.db without its table, at the opening")
        << dayFile << "notable" << "open" << int(StoreReadFault::NoTable);
    QTest::newRow("DetectCycle.db without its table, shown again")
        << dayFile << "notable" << "again" << int(StoreReadFault::NoTable);
    QTest::newRow("DetectCycle.db without its table, tapped")
        << dayFile << "notable" << "tap" << int(StoreReadFault::NoTable);
}

// A day the viewer cannot read is said over its table, in the viewer's own language,
// naming the file and why, at once: no read waits for another program's hold, and no
// empty table stands for the day. The next opening or tap reads it again. A day that
// reads without cycles is empty and says nothing.
void TestCycleExport::viewerSaysTheDayItCannotRead()
{
    QFETCH(QString, day);
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(int, fault);
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    QDir().mkpath(wd.file("DetectCycle"));
    wd.writeText("DetectCycle/time.txt", "2024-01-05");
    MakeDay(wd.file("DetectCycle/2024-01-03.db"), {"2024-01-03 10:00:00.000"});
    MakeDay(wd.file("DetectCycle/2024-01-04.db"), {"2024-01-04 10:00:00.000", "2024-01-04 11:00:00.000"});
    delete DetectCycleSQL::instance;
    DetectCycleSQL* store = DetectCycleSQL::Instance();
    QVERIFY(store->insertDate({"2024-01-05 08:30:00.000", 20.0}));
    const bool dayFile = day == QLatin1String("DetectCycle.db");
    const QStringList starts = dayFile ? QStringList{"2024-01-05 08:30:00.000"}
                                       : QStringList{"2024-01-04 10:00:00.000", "2024-01-04 11:00:00.000"};
    const QString file = wd.file(day);
    const QByteArray whole = Bytes(file);
    const int row = dayFile ? 0 : 1;
    std::unique_ptr<DetectCycleWidget> viewer;
    if (how != QLatin1String("open"))
        viewer = std::make_unique<DetectCycleWidget>(nullptr);

    std::unique_ptr<LockHolder> holder;
    if (kind == QLatin1String("held"))
        holder = std::make_unique<LockHolder>(file, true, LockHolder::Kind::Exclusive);
    else if (kind == QLatin1String("walheld"))
        holder = std::make_unique<LockHolder>(file, true, LockHolder::Kind::WalExclusive);
    else if (kind == QLatin1String("text"))
        PutBytes(file, QByteArray(4096, 'x'));
    else if (kind == QLatin1String("notable"))
        QVERIFY(Exec(file, "DROP TABLE detect_cycle"));
    else if (kind == QLatin1String("empty"))
        QVERIFY(Exec(file, "DELETE FROM detect_cycle"));
    else if (kind == QLatin1String("gone"))
        QVERIFY(QFile::remove(file));
    QVERIFY(!holder || holder->isHolding());

    auto show = [&] {
        if (how == QLatin1String("open"))
            viewer = std::make_unique<DetectCycleWidget>(nullptr);
        else if (how == QLatin1String("again"))
            viewer->showToday();
        else
            viewer->listDataChanged(viewer->dayModel()->index(row));
    };
    const qint64 waitsBefore = SqliteWaits::OnThisThread();
    show();
    QCOMPARE(SqliteWaits::OnThisThread(), waitsBefore);
    QCOMPARE(viewer->shownFile(), day);
    QLabel* line = ReadFaultShown(viewer->tableView());
    if (fault == int(StoreReadFault::None)) {
        QVERIFY(!line);
        QCOMPARE(viewer->tableModel()->rowCount(), 0);
    } else {
        QVERIFY(line);
        QCOMPARE(line->text(), StoreReadLine(day, QStringLiteral("detect_cycle"), StoreReadFault(fault), 0));
        QVERIFY(!viewer->tableModel());
        // Whole within the table, on the viewer as the panel shows it.
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer.get()));
        QVERIFY(line->isVisible());
        QVERIFY(viewer->tableView()->viewport()->geometry().contains(line->geometry()));
        QVERIFY2(line->heightForWidth(line->width()) <= line->height(), qPrintable(line->text()));
        viewer->hide();

        // Put right: shown again the same way, the cycles come and the line goes.
        holder.reset();
        if (kind == QLatin1String("notable") && dayFile)
            QVERIFY(Exec(file, "CREATE TABLE detect_cycle(idx INTEGER PRIMARY KEY, roundstart, roundtime)") &&
                    Exec(file, "INSERT INTO detect_cycle(roundstart, roundtime) VALUES('2024-01-05 08:30:00.000', 20)"));
        else if (!kind.endsWith(QLatin1String("held")))
            PutBytes(file, whole);
        show();
        QCOMPARE(Starts(*viewer), starts);
        QVERIFY(!ReadFaultShown(viewer->tableView()));
    }
    viewer->closeAction();
    viewer.reset();
    holder.reset();
    delete DetectCycleSQL::instance;
}

// A start on a new date that found DetectCycle.db held left it collecting under the day
// it began (time.txt keeps it): the list names the file by that day, first, with no date
// twice, and its entry shows the file, not an archive of that date that is not there.
void TestCycleExport::viewerNamesTheDayFileByItsDay()
{
    WorkDir wd(false);
    ClockAt clock(QDateTime(QDate(2024, 1, 4), QTime(22, 0)));
    delete DetectCycleSQL::instance;
    QDir().mkpath(wd.file("DetectCycle"));
    MakeDay(wd.file("DetectCycle/2024-01-03.db"), {"2024-01-03 10:00:00.000"});
    QVERIFY(DetectCycleSQL::Instance()->insertDate({"2024-01-04 22:00:00.000", 30.0}));
    delete DetectCycleSQL::instance;
    {
        LockHolder other(wd.file("DetectCycle.db"), true, LockHolder::Kind::Write);
        QVERIFY(other.isHolding());
        clock.now = QDateTime(QDate(2024, 1, 5), QTime(8, 0));
        QCOMPARE(DetectCycleSQL::Instance()->date, QDate(2024, 1, 4));
    }
    QVERIFY(DetectCycleSQL::Instance()->insertDate({"2024-01-05 08:00:01.000", 9.0}));
    {
        DetectCycleWidget viewer(nullptr);
        QCOMPARE(viewer.dayModel()->stringList(), (QStringList{"2024-01-04", "2024-01-03"}));
        QCOMPARE(viewer.shownFile(), QStringLiteral("DetectCycle.db"));
        QCOMPARE(Starts(viewer), (QStringList{"2024-01-04 22:00:00.000", "2024-01-05 08:00:01.000"}));
        viewer.listDataChanged(viewer.dayModel()->index(1));
        QCOMPARE(Starts(viewer), QStringList{"2024-01-03 10:00:00.000"});
        viewer.listDataChanged(viewer.dayModel()->index(0));
        QCOMPARE(viewer.shownFile(), QStringLiteral("DetectCycle.db"));
        QCOMPARE(Starts(viewer), (QStringList{"2024-01-04 22:00:00.000", "2024-01-05 08:00:01.000"}));
        QVERIFY(!QFile::exists(wd.file("DetectCycle/2024-01-04.db")));
        viewer.closeAction();
    }
    delete DetectCycleSQL::instance;
}

void TestCycleExport::exportReachesTheDisk()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd;
    ClockAt clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    wd.writeText("sandbox/proc/mounts", "");
    MakeDay(wd.file("DetectCycle.db"), {"2024-01-05 08:00:00.000"});
    delete DetectCycleSQL::instance;
    QStringList told;
    int asked = 0;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* range = qobject_cast<ExportDialog*>(box)) {
            range->startField()->setDateTime(T("2024-01-05 00:00:00.000"));
            range->endField()->setDateTime(T("2024-01-05 23:00:00.000"));
            range->acceptedDialog();
            return int(QDialog::Accepted);
        }
        if (qobject_cast<ChooseBox*>(box)) {
            ++asked;
            // No disk at first: the operator inserts one and says yes.
            wd.writeText("sandbox/host-answers/blkid", kBlkid);
            return asked < 3 ? 1 : 0;
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });
    {
        DetectCycleWidget viewer(nullptr);
        viewer.exportData();
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 30000);
        QCOMPARE(told, QStringList{"导出成功"});
        QCOMPARE(asked, 1);
        const QStringList onDisk = QDir(wd.file("sandbox/mnt")).entryList({"DetectCycle_*.xlsx"}, QDir::Files);
        QCOMPARE(onDisk.size(), 1);
        QVERIFY(QDir(wd.file("cnt_net")).entryList({"*.xlsx"}).isEmpty());
        QCOMPARE(ReadWorkbook(wd.file("sandbox/mnt/" + onDisk.first())).value("sheets").toArray().size(), 1);
        QVERIFY(!wd.readText("sandbox/proc/mounts").contains(" /mnt "));
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.exporting(), 30000);

        // A disk that refuses the file: no success text, the working copy stays, the
        // question comes again until the operator gives up. The disk's folder is a file
        // here, so the file is refused whatever second the tool names it by.
        told.clear();
        asked = 0;
        QVERIFY(QDir(wd.file("sandbox/mnt")).removeRecursively());
        wd.writeText("sandbox/mnt", "not a folder");
        viewer.exportData();
        QTRY_COMPARE_WITH_TIMEOUT(asked, 3, 30000);
        QVERIFY(told.isEmpty());
        QCOMPARE(QDir(wd.file("cnt_net")).entryList({"*.xlsx"}).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.exporting(), 30000);
        QVERIFY(!wd.readText("sandbox/proc/mounts").contains(" /mnt "));
    }
    delete DetectCycleSQL::instance;
}

void TestCycleExport::toolThatCannotStartIsAFailure()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd(false);  // no cnt_net/xls here
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    delete DetectCycleSQL::instance;
    QStringList told;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* range = qobject_cast<ExportDialog*>(box)) {
            range->acceptedDialog();
            return int(QDialog::Accepted);
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });
    {
        DetectCycleWidget viewer(nullptr);
        viewer.exportData();
        QTRY_COMPARE_WITH_TIMEOUT(told, QStringList{"导出失败"}, 30000);
        QTRY_VERIFY(!viewer.exporting());
        QVERIFY(!wd.readText("sandbox/proc/mounts").contains(" /mnt "));
    }
    delete DetectCycleSQL::instance;
}

void TestCycleExport::refusedWriteAsksAgain()
{
    qunsetenv("MOULD_PANEL");
    WorkDir wd;
    ClockAt clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    // The disk takes nothing: its mount point is a file, so nothing can be written below it.
    wd.writeText("sandbox/mnt", "not a folder");
    MakeDay(wd.file("DetectCycle.db"), {"2024-01-05 08:00:00.000"});
    delete DetectCycleSQL::instance;
    QStringList told;
    QStringList asked;
    QStringList waiting;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* range = qobject_cast<ExportDialog*>(box)) {
            range->startField()->setDateTime(T("2024-01-05 00:00:00.000"));
            range->endField()->setDateTime(T("2024-01-05 23:00:00.000"));
            range->acceptedDialog();
            return int(QDialog::Accepted);
        }
        if (auto* choose = qobject_cast<ChooseBox*>(box)) {
            asked << choose->text();
            // Asked with nothing told yet and the export still in the working folder; the
            // operator puts in a disk that takes it.
            waiting = QDir(wd.file("cnt_net")).entryList({"*.xlsx"});
            QFile::remove(wd.file("sandbox/mnt"));
            return 1;
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });
    {
        DetectCycleWidget viewer(nullptr);
        viewer.exportData();
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 30000);
        QCOMPARE(asked, QStringList{LanStr(320)});
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(told, QStringList{"导出成功"});
        QCOMPARE(QDir(wd.file("sandbox/mnt")).entryList({"*.xlsx"}), waiting);
        QVERIFY(QDir(wd.file("cnt_net")).entryList({"*.xlsx"}).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.exporting(), 30000);
    }
    delete DetectCycleSQL::instance;
}

// Twice in a row through the viewer, the box after the export read as an operator does:
// the event loop runs on while the box is open, the tool ends meanwhile, and the box is
// confirmed only once the tool's end was delivered and what came with it was handled;
// then the viewer's Exit and the viewer shown again. The tool's process lives until its
// end is handled, and is gone after it.
void TestCycleExport::exportTwiceWhileTheToolEnds_data()
{
    QTest::addColumn<int>("standIn");
    QTest::addColumn<QString>("told");
    QTest::addColumn<int>("onDisk");
    QTest::newRow("report before the end") << int(StandIn::ReportThenWait) << QStringLiteral("导出成功") << 2;
    QTest::newRow("report at the end") << int(StandIn::ReportAndEnd) << QStringLiteral("导出成功") << 2;
    QTest::newRow("no report") << int(StandIn::NoReport) << QStringLiteral("导出失败") << 0;
}

void TestCycleExport::exportTwiceWhileTheToolEnds()
{
    QFETCH(int, standIn);
    QFETCH(QString, told);
    QFETCH(int, onDisk);
    qunsetenv("MOULD_PANEL");
    WorkDir wd;
    ClockAt clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    MakeDay(wd.file("DetectCycle.db"), {"2024-01-05 08:00:00.000"});
    PlaceStandIn(wd, StandIn(standIn));
    delete DetectCycleSQL::instance;

    QPointer<QProcess> tool;  // the process of the running export
    int outputRead = 0;       // deliveries of its readyRead that have run to their end
    bool ended = false;       // its finished was delivered
    int readAfterTheEnd = 0;  // boxes confirmed only after that
    int insideASignal = 0;    // boxes opened from inside one of its signals
    QStringList boxes;
    AnswererGuard guard([&](QDialog* box) {
        if (auto* range = qobject_cast<ExportDialog*>(box)) {
            range->acceptedDialog();
            return int(QDialog::Accepted);
        }
        auto* warn = qobject_cast<WarnBox*>(box);
        if (!warn)
            return 0;
        boxes << warn->text();
        // Every box follows output of the tool. None of it delivered to the end, or the
        // tool ended and not every receiver of its end told: the box was opened inside
        // that signal. The test's own receivers come last.
        if (outputRead == 0 || (tool && tool->state() == QProcess::NotRunning && !ended))
            ++insideASignal;
        QEventLoop reading;
        const auto settle = [&reading] {
            QMetaObject::invokeMethod(&reading, &QEventLoop::quit, Qt::QueuedConnection);
        };
        if (ended || !tool || tool->state() == QProcess::NotRunning)
            settle();
        else
            QObject::connect(tool, &QProcess::finished, &reading, settle);
        QTimer::singleShot(30000, &reading, &QEventLoop::quit);  // a guard: counted below
        if (tool)
            tool->closeWriteChannel();
        reading.exec();
        readAfterTheEnd += ended;
        return 0;
    });
    {
        DetectCycleWidget viewer(nullptr);
        viewer.show();
        for (int run = 1; run <= 2; ++run) {
            outputRead = 0;
            ended = false;
            viewer.exportData();
            QVERIFY(viewer.exporting());
            tool = viewer.findChildren<QProcess*>().constLast();
            QObject::connect(tool, &QProcess::readyRead, tool, [&outputRead] { ++outputRead; });
            QObject::connect(tool, &QProcess::finished, tool, [&ended] { ended = true; });
            QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), run, 30000);
            QCOMPARE(readAfterTheEnd, run);
            QTRY_VERIFY(!viewer.exporting());
            QTRY_VERIFY(viewer.findChildren<QProcess*>().isEmpty());
            viewer.closeAction();
            viewer.show();
        }
        QCOMPARE(boxes, QStringList({told, told}));
        QCOMPARE(insideASignal, 0);
        QCOMPARE(QDir(wd.file("sandbox/mnt")).entryList({"DetectCycle_*.xlsx"}, QDir::Files).size(), onDisk);
        QVERIFY(!wd.readText("sandbox/proc/mounts").contains(" /mnt "));
    }
    delete DetectCycleSQL::instance;
}

// The range dialog over the viewer on each panel: a window of its own, whole on the
// screen, its 取消 and its 确定 each reached by a tap at its centre. Each row runs in a
// child process whose screen is that panel.
void TestCycleExport::rangeDialogOnThePanel_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::newRow("compact 1024x768") << QSize(1024, 768);
    QTest::newRow("wide 1280x1024") << QSize(1280, 1024);
    QTest::newRow("wide 1920x1080") << QSize(1920, 1080);
}

void TestCycleExport::rangeDialogOnThePanel()
{
    QFETCH(QSize, panel);
    if (QGuiApplication::primaryScreen()->geometry().size() != panel) {
        QVERIFY2(!qEnvironmentVariableIsSet(kPanelChildVariable), "the child's screen is not the panel");
        RunOnPanel(panel, QStringLiteral("rangeDialogOnThePanel"), QLatin1String(QTest::currentDataTag()));
        return;
    }
    qunsetenv("MOULD_PANEL");
    KitRig kit(panel.width(), panel.height(), 0);
    WorkDir wd;
    ClockAt clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    wd.writeText("sandbox/proc/mounts", "");
    wd.writeText("sandbox/host-answers/blkid", kBlkid);
    MakeDay(wd.file("DetectCycle.db"), {"2024-01-05 08:00:00.000"});
    PlaceStandIn(wd, StandIn::ReportAndEnd);
    delete DetectCycleSQL::instance;

    QWidget mainWindow;
    mainWindow.setGeometry(QRect(QPoint(0, 0), panel));
    mainWindow.show();
    MainWindowStandIn link(&mainWindow);
    QStringList taps{QStringLiteral("取消"), QStringLiteral("确定")};
    QStringList told;
    AnswererGuard guard([&](QDialog* box) {
        if (qobject_cast<ExportDialog*>(box)) {
            TapOnPanel(box, taps.takeFirst());
            // A tap that did not reach its button leaves the dialog open: no export then.
            return int(QDialog::Rejected);
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told << warn->text();
        return 0;
    });
    {
        DetectCycleWidget viewer(nullptr);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(QRect(QPoint(0, 0), panel).contains(viewer.frameGeometry()));

        viewer.exportData();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!viewer.exporting());
        QVERIFY(!QFile::exists(wd.file("sql.txt")));

        viewer.exportData();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(QFile::exists(wd.file("sql.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(told, QStringList{"导出成功"}, 30000);
        QTRY_VERIFY(!viewer.exporting());
    }
    delete DetectCycleSQL::instance;
}

QTEST_MAIN(TestCycleExport)
#include "test_cycleexport.moc"
