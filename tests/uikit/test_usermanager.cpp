// The account store on real SQLite files in a temporary working directory.

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "support/glogcapture.h"
#include "support/workdir.h"
#include "uikit/servicecode.h"
#include "uikit/usermanager.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// A fresh store in its own working directory; logged in as `who` (password `password`) when given.
struct Store {
    // Members are built in this order and destroyed in reverse, so the directory is there before
    // the manager opens its database and is removed only after the manager has gone.
    WorkDir dir{false};
    // Held by pointer so that a test can put a second manager on the same files, as if the program
    // had been started again.
    std::unique_ptr<UserManager> users = std::make_unique<UserManager>();

    // Reads through the manager's own named connection and returns one string per row, its cells
    // joined by a bar; a null cell reads as empty text. A failed statement gives the single row
    // "error", which keeps it apart from a query that finds nothing and returns an empty list.
    QStringList Rows(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(UserManager::kConnection)));
        QStringList out;
        if (!q.exec(sql))
            return {QStringLiteral("error")};
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join('|');
        }
        return out;
    }
    bool Exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(UserManager::kConnection)));
        return q.exec(sql);
    }
    // SQLite compares names byte by byte here, so digits come before capitals and capitals before
    // small letters: 20, 30, LogOut, admin. The expected lists follow that order.
    QStringList Accounts() const { return Rows(QStringLiteral("select name,password,usertype from user_table order by name")); }
};

// Holds the application clock at one moment for as long as the guard lives. The lambda keeps its
// own copy of the time, so it stays valid after the constructor returns, and the destructor hands
// back an empty function so that the fixed time does not leak into the next test.
struct ClockGuard {
    explicit ClockGuard(QDateTime at) { SetAppClock([at] { return at; }); }
    ~ClockGuard() { SetAppClock({}); }
};

}  // namespace

// Each test builds its own Store, so no account, login or permission carries over between tests or
// between the rows of a table. Results are checked twice where it matters: by what the manager
// returns and says, and by reading the tables directly.
class TestUserManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void freshFileAndMissingTable();
    void failedPrepareIsLoggedWithItsOwnError();
    void logIn_data();
    void logIn();
    void changes_data();
    void changes();
    void permissions();
};

void TestUserManager::initTestCase()
{
    // Qt Test runs this slot once before the others. The tests compare exact English messages, so
    // the language has to be set up before the first of them.
    FillLanStr();
    gLan = 1;
}

void TestUserManager::freshFileAndMissingTable()
{
    {
        // The inner block ends this store before the second one is made, so two stores never share
        // the working directory or the connection name.
        Store store;
        QCOMPARE(store.Accounts(), (QStringList{"LogOut||0", "admin|2716|1"}));
        QCOMPARE(store.Rows(QStringLiteral("select name,optype from permission_table order by name")),
                 (QStringList{"LimitUser|0 0 0 0 0 0 0", "operator|0 0 0 0 0 0 0"}));
        QCOMPARE(store.users->getUserType(), 0);
        // With nobody logged in the name is a single space, not an empty string, and the type is
        // 0. The login table below therefore expects "  0": that space, a separating space and the
        // 0.
        QCOMPARE(store.users->getUserName(), QStringLiteral(" "));
    }
    // A file with only its accounts: the permissions are added, the accounts kept.
    Store store;
    QVERIFY(store.Exec(QStringLiteral("drop table permission_table")));
    QVERIFY(store.Exec(QStringLiteral("update user_table set password='9' where name='admin'")));
    // Removing this row as well shows that the starting accounts are restored one by one: LogOut
    // comes back, while the changed admin password is not overwritten.
    QVERIFY(store.Exec(QStringLiteral("delete from user_table where name='LogOut'")));
    // The new manager is fully built before the assignment destroys the old one, so both exist for
    // a moment. The queries that follow need the named connection to be still usable after the old
    // one has gone.
    store.users = std::make_unique<UserManager>();
    QCOMPARE(store.Accounts(), (QStringList{"LogOut||0", "admin|9|1"}));
    QCOMPARE(store.Rows(QStringLiteral("select count(*) from permission_table")), QStringList{"2"});
}

void TestUserManager::failedPrepareIsLoggedWithItsOwnError()
{
    // The table went while the store was open: the statement cannot be prepared, and the
    // log says why, not what the driver says of a statement run unprepared.
    Store store;
    QVERIFY(store.Exec(QStringLiteral("drop table user_table")));
    // Capturing starts after the table is dropped, so the lines counted below come from the login
    // attempt alone.
    GlogCapture log;
    QString message;
    QVERIFY(!store.users->changeUser(QStringLiteral("admin"), QStringLiteral("2716"), message));
    const QStringList lines = log.Matching({"E ", "accounts: reading an account failed: "});
    // One failure must give one line; a second report from a later step of the same read would
    // fail here.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("no such table: user_table"), qPrintable(lines.first()));
    // This is what Qt's SQLite driver reports when values are bound to a statement that was never
    // prepared, and it would hide the real cause.
    QVERIFY2(!lines.first().contains("Parameter count mismatch"), qPrintable(lines.first()));
}

void TestUserManager::logIn_data()
{
    QTest::addColumn<QString>("first");     // "name password" logged in before, or empty
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");  // "code": the service code of the hour
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");     // name and type logged in afterwards
    QTest::newRow("default admin") << "" << "admin" << "2716" << true << "Account switchover succeeded!" << "admin 1";
    QTest::newRow("admin by service code") << "" << "admin" << "code" << true << "Account switchover succeeded!"
                                           << "admin 1";
    // The same code that lets admin in is refused for an account of type 2.
    QTest::newRow("technician never by service code") << "" << "77" << "code" << false << "Password error!" << "  0";
    // A failed attempt does not log anyone out: 77 with type 2 is still the current account
    // afterwards.
    QTest::newRow("wrong password keeps the one logged in")
        << "77 7" << "admin" << "1" << false << "Password error!" << "77 2";
    QTest::newRow("unknown account") << "" << "nobody" << "2716" << false << "Password error!" << "  0";
    QTest::newRow("case counts") << "" << "Admin" << "2716" << false << "Password error!" << "  0";
    // The stored password of this row is empty and so is the typed one. Comparing passwords alone
    // would let it in, so the refusal has to rest on the row itself.
    QTest::newRow("the logged-out row is no account") << "" << "LogOut" << "" << false << "Password error!" << "  0";
    // Naming the current account succeeds before the password is looked at, and the message is not
    // written, so a caller cannot count on finding a new text after every success.
    QTest::newRow("again as the one logged in: any password, message untouched")
        << "77 7" << "77" << "x" << true << "untouched" << "77 2";
}

void TestUserManager::logIn()
{
    QFETCH(QString, first);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QString, after);
    Store store;
    // The service code depends on the hour. With the clock held, the code worked out in the test
    // and the one the manager accepts cannot fall on two sides of an hour change.
    ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(14, 40)));
    QVERIFY(store.Exec(QStringLiteral("insert into user_table values('77','7',2,datetime(),'')")));
    QString text = QStringLiteral("untouched");
    if (!first.isEmpty())
        QVERIFY(store.users->changeUser(first.section(' ', 0, 0), first.section(' ', 1, 1), text));
    // The first login has written its own success text, so the marker is set again; otherwise a
    // call that leaves the message alone could not be told from one that writes it.
    text = QStringLiteral("untouched");
    const QString typed = password == "code" ? ServiceCode(AppNow()) : password;
    QCOMPARE(store.users->changeUser(name, typed, text), ok);
    QCOMPARE(text, message);
    QCOMPARE(QStringLiteral("%1 %2").arg(store.users->getUserName()).arg(store.users->getUserType()), after);
}

// Each row logs in one account, runs one operation written as a short line of words, and lists the
// accounts expected afterwards. Together the rows fix who may do what: type 1 adds and deletes
// below itself, type 2 adds type 3, and type 3 is refused both.
void TestUserManager::changes_data()
{
    QTest::addColumn<QString>("who");     // account logged in ("" nobody)
    QTest::addColumn<QString>("op");      // "add <type> <name> <pw>", "del <name>", "pw <old> <new>"
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("accounts");  // name|password|type afterwards

    // The accounts before the operation, in the order the query returns them. A refused or failed
    // operation must leave exactly this list.
    const QStringList base{"20|2|2", "30|3|3", "LogOut||0", "admin|2716|1"};
    const QString failed = QStringLiteral("Writing the account database failed, nothing was changed!");
    QTest::newRow("admin adds a technician") << "admin" << "add 2 21 5" << false << true
                                             << "Account added successfully!"
                                             << QStringList{"20|2|2", "21|5|2", "30|3|3", "LogOut||0", "admin|2716|1"};
    QTest::newRow("admin adds no second admin") << "admin" << "add 1 22 5" << false << false
                                                << "You do not have permission to add this account!" << base;
    QTest::newRow("technician adds an operator") << "20" << "add 3 31 5" << false << true
                                                 << "Account added successfully!"
                                                 << QStringList{"20|2|2", "30|3|3", "31|5|3", "LogOut||0", "admin|2716|1"};
    QTest::newRow("technician adds no technician") << "20" << "add 2 23 5" << false << false
                                                   << "You do not have permission to add this account!" << base;
    QTest::newRow("operator adds nobody") << "30" << "add 3 32 5" << false << false
                                          << "You do not have permission to add this account!" << base;
    // The missing login is reported before the type is judged, so the message differs from the
    // permission refusals above.
    QTest::newRow("nobody logged in adds no administrator") << "" << "add 1 24 5" << false << false
                                                            << "Please log in first!" << base;
    QTest::newRow("type outside 1..3") << "admin" << "add 7 25 5" << false << false
                                       << "You do not have permission to add this account!" << base;
    QTest::newRow("type 0") << "admin" << "add 0 26 5" << false << false
                            << "You do not have permission to add this account!" << base;
    // The existing 30 is of type 3 and the new one would be of type 2: the name alone decides.
    QTest::newRow("existing name") << "admin" << "add 2 30 5" << false << false << "Account already exists!" << base;
    // The request itself is allowed, so the failure comes from the write and not from an earlier
    // check.
    QTest::newRow("add on a read-only file") << "admin" << "add 2 21 5" << true << false << failed << base;

    QTest::newRow("admin deletes an operator") << "admin" << "del 30" << false << true
                                               << "The account has been deleted!"
                                               << QStringList{"20|2|2", "LogOut||0", "admin|2716|1"};
    // The target is the account logged in, so the refusal expected is the one for the current
    // account.
    QTest::newRow("technician deletes no technician") << "20" << "del 20" << false << false
                                                      << "You cannot delete the current account!" << base;
    QTest::newRow("operator deletes nobody") << "30" << "del 20" << false << false
                                             << "You do not have permission to delete this account!" << base;
    QTest::newRow("nobody logged in deletes nothing") << "" << "del 20" << false << false << "Please log in first!"
                                                      << base;
    // Even admin is refused: the row is found, so the answer is about permission and not "No
    // account!".
    QTest::newRow("the logged-out row stays") << "admin" << "del LogOut" << false << false
                                              << "You do not have permission to delete this account!" << base;
    QTest::newRow("unknown account") << "admin" << "del 99" << false << false << "No account!" << base;
    QTest::newRow("delete on a read-only file") << "admin" << "del 30" << true << false << failed << base;

    QTest::newRow("new password") << "20" << "pw 2 8" << false << true << "Password updated!"
                                  << QStringList{"20|8|2", "30|3|3", "LogOut||0", "admin|2716|1"};
    QTest::newRow("wrong old password") << "20" << "pw 3 8" << false << false << "Old password is incorrect!" << base;
    QTest::newRow("admin by service code") << "admin" << "pw code 9" << false << true << "Password updated!"
                                           << QStringList{"20|2|2", "30|3|3", "LogOut||0", "admin|9|1"};
    QTest::newRow("technician not by service code") << "20" << "pw code 9" << false << false
                                                    << "Old password is incorrect!" << base;
    // Unlike adding and deleting, a password change with nobody logged in returns false without
    // writing a message.
    QTest::newRow("nobody logged in") << "" << "pw 2 8" << false << false << "untouched" << base;
    QTest::newRow("password on a read-only file") << "20" << "pw 2 8" << true << false << failed << base;
}

void TestUserManager::changes()
{
    QFETCH(QString, who);
    QFETCH(QString, op);
    QFETCH(bool, readOnly);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QStringList, accounts);
    Store store;
    ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(14, 40)));
    // In both inserted accounts the password is the first digit of the name, which is what
    // who.left(1) relies on for the login below.
    QVERIFY(store.Exec(QStringLiteral("insert into user_table values('20','2',2,datetime(),'')")));
    QVERIFY(store.Exec(QStringLiteral("insert into user_table values('30','3',3,datetime(),'')")));
    QString text;
    if (!who.isEmpty())
        QVERIFY(store.users->changeUser(who, who == "admin" ? QStringLiteral("2716") : who.left(1), text));
    // Switched on only now, because the inserts above would fail on a read-only connection. Reads
    // go on working, so the manager can still find accounts and check passwords.
    if (readOnly)
        QVERIFY(store.Exec(QStringLiteral("pragma query_only = 1")));

    const QStringList w = op.split(' ');
    // A missing word gives an empty string instead of an index error, and the word "code" is
    // replaced by the service code of the held clock.
    auto arg = [&](int i) { return w.value(i) == "code" ? ServiceCode(AppNow()) : w.value(i); };
    text = QStringLiteral("untouched");
    bool done = false;
    if (w[0] == "add")
        done = store.users->addUser(UserType(w[1].toInt()), arg(2), arg(3), text);
    else if (w[0] == "del")
        done = store.users->deleteUser(arg(1), text);
    else
        done = store.users->changeUserPassword(arg(1), arg(2), text);
    QCOMPARE(done, ok);
    QCOMPARE(text, message);
    // The flag tells a failed write from a refusal: an operation turned down by a rule returns
    // false too, but must leave the flag false. This works as a plain comparison because each
    // read-only row is an operation that passes the rules and reaches the write.
    QCOMPARE(store.users->LastWriteFailed(), readOnly);
    QVERIFY(store.Exec(QStringLiteral("pragma query_only = 0")));
    QCOMPARE(store.Accounts(), accounts);
}

// Follows the seven flags of two account classes from the caller's arrays to the table and back.
// The row names do not match the variables: the first array is stored under "operator" and read
// back as class 1, the second under "LimitUser" and read back as class 2.
void TestUserManager::permissions()
{
    Store store;
    int technician[7] = {1, 0, 1, 0, 1, 0, 1};
    int operators[7] = {0, 0, 0, 1, 1, 0, 0};
    QVERIFY(store.users->RecordPermission(technician, operators));
    QCOMPARE(store.Rows(QStringLiteral("select name,optype from permission_table order by name")),
             (QStringList{"LimitUser|0 0 0 1 1 0 0", "operator|1 0 1 0 1 0 1"}));
    // Filled with 9, a value no flag has, so an element that is not written shows up in the
    // comparison.
    int read[7] = {9, 9, 9, 9, 9, 9, 9};
    store.users->getallPermission(read, 1);
    QCOMPARE(QList<int>(read, read + 7), (QList<int>{1, 0, 1, 0, 1, 0, 1}));
    store.users->getallPermission(read, 2);
    QCOMPARE(QList<int>(read, read + 7), (QList<int>{0, 0, 0, 1, 1, 0, 0}));

    // A short row reads 0 for the missing flags; an empty one leaves the caller's array.
    QVERIFY(store.Exec(QStringLiteral("update permission_table set optype='1 1' where name='operator'")));
    // The array still holds the flags of class 2, with 1 at the fourth and fifth places. Both must
    // become 0, which shows that missing flags are written and not just skipped.
    store.users->getallPermission(read, 1);
    QCOMPARE(QList<int>(read, read + 7), (QList<int>{1, 1, 0, 0, 0, 0, 0}));
    QVERIFY(store.Exec(QStringLiteral("update permission_table set optype='' where name='LimitUser'")));
    int kept[7] = {5, 5, 5, 5, 5, 5, 5};
    store.users->getallPermission(kept, 2);
    QCOMPARE(QList<int>(kept, kept + 7), (QList<int>{5, 5, 5, 5, 5, 5, 5}));

    // Neither class is stored when the file cannot be written.
    QVERIFY(store.Exec(QStringLiteral("pragma query_only = 1")));
    // The arrays are swapped against the first call and differ from the edited rows, so if even
    // one of the two rows were written, the comparison below would show it.
    QVERIFY(!store.users->RecordPermission(operators, technician));
    QVERIFY(store.users->LastWriteFailed());
    QVERIFY(store.Exec(QStringLiteral("pragma query_only = 0")));
    QCOMPARE(store.Rows(QStringLiteral("select name,optype from permission_table order by name")),
             (QStringList{"LimitUser|", "operator|1 1"}));
}

QTEST_MAIN(TestUserManager)
#include "test_usermanager.moc"
