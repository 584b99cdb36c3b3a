// What one start of the program leaves in its logs and records: the version line
// first, the parameter dump, the start record, and yesterday's record file moved.

#include "support/workdir.h"

#include <QtTest>

#include <QSqlQuery>

namespace {

// Returns each record as "time remark", in row order, for example "23.59.00 last of the day". A
// file that can't be opened or has no RECORD table gives an empty list, which then fails the
// caller's comparison.
QStringList remarks(const QString& file)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT recordtime, remarks FROM RECORD ORDER BY rowid"));
            while (q.next())
                out << q.value(0).toString() + ' ' + q.value(1).toString();
        }
    }
    // Query and handle went out of scope with the block above, as removing the connection
    // requires.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

}  // namespace

class TestStartupLog : public QObject {
    Q_OBJECT

private slots:
    void startLeavesItsTraces()
    {
        WorkDir work;
        QVERIFY(work.isValid());
        // Records of an earlier day still in RECORD.db.
        work.writeText("time.txt", "2020-01-02");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            db.setDatabaseName(work.file("RECORD.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The table is not created here, so the working directory's RECORD.db must already
            // have it. The third value is the one remarks() reads back as the remark.
            QVERIFY(q.exec("INSERT INTO RECORD VALUES('23.59.00', 'x', 'last of the day')"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));

        // The date is taken before and after the run, since midnight may pass in between; either
        // one is accepted below.
        const QString before = QDate::currentDate().toString("yyyy-MM-dd");
        QString output;
        QCOMPARE(work.runProgram(1000, &output), 0);
        const QString after = QDate::currentDate().toString("yyyy-MM-dd");

        const QStringList log = GlogMessages(work.file("cnt_net/cnt_log_app"));
        QVERIFY2(!log.isEmpty(), qPrintable(output));
        QCOMPARE(log.first(), QStringLiteral("2.5.0 release"));
        // The pattern wants one line that begins with the delays as digits, minus signs and
        // commas, followed by the label of the NG re-check count.
        QCOMPARE(log.filter(QRegularExpression("^开机时,相机输入信号的检测延时:[-0-9,]+;NG自动重检次数:")).size(), 1);

        // The moved file is named after the date that stood in time.txt and holds just the seeded
        // record.
        QCOMPARE(remarks(work.file("RECORD/2020-01-02.db")), QStringList({"23.59.00 last of the day"}));
        const QStringList today = remarks(work.file("RECORD.db"));
        // One record only: the seeded one is gone from the current file and this start has added
        // its own.
        QCOMPARE(today.size(), 1);
        QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d ").match(today.first()).hasMatch());
        // The start has also replaced the old date in time.txt, so the next one compares with
        // today.
        const QString date = work.readText("time.txt");
        QVERIFY(date == before || date == after);
    }
};

QTEST_GUILESS_MAIN(TestStartupLog)
#include "test_startuplog.moc"
