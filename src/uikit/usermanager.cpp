/*
 * Keeps the accounts and permission flags in an SQLite file and remembers who is logged in.
 * connectDatabase() prepares the file and starts logged out; changeUser() then sets the name and
 * type that the later calls check their rights against. A smaller type number ranks higher. The
 * calls that report through writeFailed clear it first and set it when the database fails, so a
 * caller can tell that from a refusal.
 */
#include "uikit/usermanager.h"

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/databasecheck.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/kittexts.h"
#include "uikit/messagebox.h"
#include "uikit/servicecode.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <glog/logging.h>

UserManager* UserManager::instance = nullptr;

// The SQL text lives in this static library; the call keeps the linker from dropping it.
static void InitAccountResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands before the
    // anonymous one.
    Q_INIT_RESOURCE(accounts);
}

namespace {

// Runs a statement when its prepare went through; a failure is logged and reported,
// a failed prepare with its own error.
bool Run(QSqlQuery& query, bool prepared, const char* what)
{
    if (prepared && query.exec())
        return true;
    LOG(ERROR) << "accounts: " << what << " failed: " << query.lastError().text().toStdString();
    return false;
}

bool ValidType(int type)
{
    // Relies on the account types forming one unbroken run of numbers from Administrator to
    // Operator.
    return type >= Administrator && type <= Operator;
}

// The statements that make a fresh account file, read from the project's SQL text.
QStringList CreationStatements()
{
    InitAccountResources();
    QFile file(QStringLiteral(":/accounts/UserDataBase.sql"));
    QStringList out;
    // Without the script the list is empty, and connectDatabase() then has nothing to run.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QString text;
    // Comment lines go before the split, as a semicolon in one would cut a statement in two. The
    // split knows no quoting, so the script must keep semicolons out of string literals and
    // comments on lines of their own.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            text += line + '\n';
    for (const QString& statement : text.split(';'))
        if (!statement.trimmed().isEmpty())
            out << statement.trimmed();
    return out;
}

}  // namespace

UserManager::UserManager()
{
    connectDatabase();
}

UserManager* UserManager::Instance()
{
    // Qt ties an SQL connection to the thread that created it, so the first call and later use
    // belong on the same thread.
    if (!instance)
        instance = new UserManager;
    return instance;
}

void UserManager::connectDatabase()
{
    const QString name = QString::fromLatin1(kConnection);
    if (QSqlDatabase::contains(name)) {
        // The false fetches the registered connection without opening it. It is closed before the
        // file is checked below, so that the check does not run against a file this connection
        // holds open.
        db = QSqlDatabase::database(name, false);
        db.close();
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }
    db.setDatabaseName(QString::fromLatin1(kFile));
    // A file that does not read whole would refuse every log-in; it is kept aside and
    // a fresh one made with the delivered accounts.
    setAside = SetAsideBrokenStore(QString::fromLatin1(kFile), &StoreWait::Startup(), AppNow());
    db.setUserName(QStringLiteral("KRN"));
    db.setPassword(QStringLiteral("KRN407315"));
    if (!db.open()) {
        // A failed open is only logged: the manager still exists, logged out, and later statements
        // fail in Run(), which passes the failure to their callers.
        LOG(ERROR) << "accounts: cannot open " << kFile << ": " << db.lastError().text().toStdString();
    } else {
        const QStringList tables = db.tables();
        // SQLite creates a file that does not exist, so a first start also arrives here, with no
        // tables.
        if (!tables.contains(QStringLiteral("user_table")) || !tables.contains(QStringLiteral("permission_table"))) {
            // With one table there, its creation and its rows fail: only what is missing is added.
            for (const QString& statement : CreationStatements()) {
                QSqlQuery query(db);
                if (!query.exec(statement))
                    VLOG(1) << "accounts: " << statement.toStdString() << ": " << query.lastError().text().toStdString();
            }
        }
    }
    // Nobody is logged in after connecting; the name of a single space marks that state, as in
    // LogOut().
    userType = NoUser;
    userName = QStringLiteral(" ");
}

QString UserManager::ServicePassword() const
{
    // Computed anew at each call from the application's clock, so the result changes when the hour
    // does.
    return ServiceCode(AppNow());
}

bool UserManager::changeUser(const QString& name, const QString& password, QString& message)
{
    writeFailed = false;
    if (name == userName)
        return true;
    const QString service = ServicePassword();
    QSqlQuery query(db);
    // The name is bound, not pasted into the statement, so a quote in it stays data.
    const bool queryPrepared = query.prepare(QStringLiteral("select usertype from user_table where name=:name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!Run(query, queryPrepared, "reading an account")) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    const bool found = query.next();
    // An unknown name becomes NoUser and ends at the same message as a wrong password.
    const int type = found ? query.value(0).toInt() : NoUser;
    // Only real accounts log in: the 'LogOut' row is the logged-out state, not an account.
    if (found && ValidType(type)) {
        bool accepted = false;
        // For an Administrator the hour's service code is accepted as well; when it does not
        // match, the stored password is checked as for the other types.
        if (type == Administrator && password == service) {
            accepted = true;
        } else {
            QSqlQuery check(db);
            const bool checkPrepared =
                check.prepare(QStringLiteral("select usertype from user_table where name=:name and password=:password"));
            check.bindValue(QStringLiteral(":name"), name);
            check.bindValue(QStringLiteral(":password"), password);
            if (!Run(check, checkPrepared, "checking a password")) {
                writeFailed = true;
                message = KitTr(KitText::AccountWriteFailed);
                return false;
            }
            // The query matches name and password together, so a returned row means the password
            // fits.
            accepted = check.next();
        }
        if (accepted) {
            // The current user is replaced only here, so a refused or failed attempt leaves
            // whoever was logged in as they were.
            userName = name;
            userType = type;
            message = LanStr(628);
            return true;
        }
    }
    message = LanStr(629);
    return false;
}

bool UserManager::addUser(UserType type, const QString& name, const QString& password, QString& message)
{
    writeFailed = false;
    if (userType == NoUser) {
        message = LanStr(640);
        return false;
    }
    // The new account must rank strictly below the user who adds it: an Administrator cannot add
    // another Administrator, since equal types are refused too.
    if (!ValidType(type) || type <= userType) {
        message = LanStr(630);
        return false;
    }
    QSqlQuery query(db);
    const bool queryPrepared = query.prepare(QStringLiteral("select * from user_table where name=:name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!Run(query, queryPrepared, "looking up an account")) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    // A taken name is looked up beforehand to give it its own message instead of a general write
    // failure.
    if (query.next()) {
        message = LanStr(631);
        return false;
    }
    QSqlQuery insert(db);
    // No columns are named, so the five values must match the table's columns in number and order.
    // datetime() is SQLite's current time in UTC.
    const bool insertPrepared =
        insert.prepare(QStringLiteral("insert into user_table values(:name,:password,:type,datetime(),'')"));
    insert.bindValue(QStringLiteral(":name"), name);
    insert.bindValue(QStringLiteral(":password"), password);
    insert.bindValue(QStringLiteral(":type"), int(type));
    if (!Run(insert, insertPrepared, "adding an account") || insert.numRowsAffected() != 1) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    message = LanStr(632);
    return true;
}

bool UserManager::deleteUser(const QString& name, QString& message)
{
    writeFailed = false;
    if (userType == NoUser) {
        message = LanStr(640);
        return false;
    }
    // Comes before the lookup, so that deleting oneself gets its own message and not the one about
    // rank.
    if (name == userName) {
        message = LanStr(633);
        return false;
    }
    QSqlQuery query(db);
    const bool queryPrepared = query.prepare(QStringLiteral("select usertype from user_table where name=:name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!Run(query, queryPrepared, "looking up an account")) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    if (!query.next()) {
        message = LanStr(636);
        return false;
    }
    // The stored type decides, not one given by the caller, and an account of equal rank is
    // refused as well.
    if (query.value(0).toInt() <= userType) {
        message = LanStr(634);
        return false;
    }
    QSqlQuery remove(db);
    const bool removePrepared = remove.prepare(QStringLiteral("delete from user_table where name = :name"));
    remove.bindValue(QStringLiteral(":name"), name);
    // No affected row means the account went away after the lookup, which is reported as a failure
    // and not as a deletion.
    if (!Run(remove, removePrepared, "deleting an account") || remove.numRowsAffected() != 1) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    message = LanStr(635);
    return true;
}

bool UserManager::changeUserPassword(const QString& oldPassword, const QString& newPassword, QString& message)
{
    writeFailed = false;
    const QString service = ServicePassword();
    QSqlQuery query(db);
    const bool queryPrepared = query.prepare(QStringLiteral("select password from user_table where name=:name"));
    // The account is the logged-in one; the caller cannot name another.
    query.bindValue(QStringLiteral(":name"), userName);
    if (!Run(query, queryPrepared, "reading a password")) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    if (!query.next())
        return false;
    // An Administrator may give the hour's service code in place of the old password.
    const bool right = oldPassword == query.value(0).toString() || (userType == Administrator && oldPassword == service);
    if (!right) {
        message = LanStr(638);
        return false;
    }
    QSqlQuery update(db);
    const bool updatePrepared =
        update.prepare(QStringLiteral("update user_table set password=:password where name=:name"));
    update.bindValue(QStringLiteral(":password"), newPassword);
    update.bindValue(QStringLiteral(":name"), userName);
    if (!Run(update, updatePrepared, "changing a password") || update.numRowsAffected() != 1) {
        writeFailed = true;
        message = KitTr(KitText::AccountWriteFailed);
        return false;
    }
    message = LanStr(637);
    return true;
}

void UserManager::LogOut()
{
    // Only the state in memory changes; the database stays open for the next log-in.
    userType = NoUser;
    userName = QStringLiteral(" ");
}

void UserManager::getAllUsersName(QVector<QString>& names, QVector<UserType>& types)
{
    QSqlQuery query(db);
    const bool queryPrepared = query.prepare(QStringLiteral("select name,usertype from user_table"));
    // On failure the caller's lists stay as they were.
    if (!Run(query, queryPrepared, "listing the accounts"))
        return;
    while (query.next()) {
        // Both lists are appended to, never cleared, so they should arrive empty for the same
        // index to mean the same account. Rows are not filtered by type, so the 'LogOut' row is
        // listed too.
        names.append(query.value(0).toString());
        types.append(UserType(query.value(1).toInt()));
    }
}

void UserManager::getallPermission(int* flags, int which)
{
    QSqlQuery query(db);
    // The row names do not match the user types: 'operator' holds the Technician's flags and
    // 'LimitUser' the Operator's. RecordPermission() writes by the same mapping, and the two must
    // change together.
    const bool queryPrepared =
        query.prepare(which == 1 ? QStringLiteral("select optype from permission_table where name='operator'")
                                 : QStringLiteral("select optype from permission_table where name='LimitUser'"));
    // flags stays untouched when there is nothing to read, so the caller has to fill its seven
    // entries beforehand.
    if (!Run(query, queryPrepared, "reading the permissions") || !query.next())
        return;
    QString text = query.value(0).toString();
    if (text.isEmpty())
        return;
    QTextStream in(&text);
    for (int i = 0; i < 7; ++i) {
        int v = 0;
        in >> v;
        // The stream keeps its error status, so everything after the first unreadable item becomes
        // 0: "1 0 1" gives 1 0 1 0 0 0 0, and "1 x 1" gives a single 1 followed by noughts.
        flags[i] = in.status() == QTextStream::Ok ? v : 0;
    }
}

bool UserManager::RecordPermission(int (&technician)[7], int (&operatorFlags)[7])
{
    writeFailed = false;
    // Writes the form getallPermission() reads back, seven numbers parted by blanks, such as "1 0
    // 1 1 0 0 1".
    auto joined = [](const int (&f)[7]) {
        QStringList parts;
        for (int v : f)
            parts << QString::number(v);
        return parts.join(' ');
    };
    // One transaction covers both rows, so the flags of the two user types are stored together or
    // not at all.
    if (!db.transaction()) {
        LOG(ERROR) << "accounts: cannot start writing the permissions: " << db.lastError().text().toStdString();
        writeFailed = true;
        return false;
    }
    for (const auto& [row, flags] : {std::pair{QStringLiteral("operator"), joined(technician)},
                                     std::pair{QStringLiteral("LimitUser"), joined(operatorFlags)}}) {
        QSqlQuery update(db);
        const bool updatePrepared =
            update.prepare(QStringLiteral("update permission_table set optype=:optype where name=:name"));
        update.bindValue(QStringLiteral(":optype"), flags);
        update.bindValue(QStringLiteral(":name"), row);
        // SQLite counts a matched row even when its text stays the same, so storing unchanged
        // flags still gives 1, and 0 means that the row is absent.
        if (!Run(update, updatePrepared, "writing the permissions") || update.numRowsAffected() != 1) {
            // Takes back the first row too when the second one fails.
            db.rollback();
            writeFailed = true;
            return false;
        }
    }
    if (!db.commit()) {
        LOG(ERROR) << "accounts: cannot store the permissions: " << db.lastError().text().toStdString();
        db.rollback();
        writeFailed = true;
        return false;
    }
    return true;
}

bool UserManager::CheckPermission(int index)
{
    // Decided before the database is touched, so an Administrator passes even when the flags
    // cannot be read.
    if (userType == Administrator)
        return true;
    auto refuse = [](int entry) {
        // The refusal stands whether or not there is a box to show it in.
        if (gpWarnBox) {
            gpWarnBox->setText(LanStr(entry));
            ExecDialog(gpWarnBox);
        }
        return false;
    };
    if (userType == NoUser)
        return refuse(640);
    // Starting from noughts makes a failed read refuse everything. The flags are read again at
    // each check, so stored changes count from the next one.
    int flags[7] = {};
    getallPermission(flags, userType == Technician ? 1 : 2);
    // The bounds are tested first, so flags is never read outside 0..6.
    if (index < 0 || index >= 7 || flags[index] == 0)
        return refuse(641);
    return true;
}

void UserManager::closeDatabase()
{
    // The connection stays registered under its name, where connectDatabase() finds it again.
    if (db.isOpen())
        db.close();
}
