#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVector>

// Account classes; a smaller number is a higher class.
enum UserType { NoUser = 0, Administrator = 1, Technician = 2, Operator = 3 };

// The keeper of UserDataBase.db and of who is logged in. An account manages only
// accounts of a lower class than its own. Every write is checked: an operation reports
// success only when its row was written, and otherwise leaves the store as it was.
class UserManager {
public:
    UserManager();

    static UserManager* instance;
    // The instance, made on first use.
    static UserManager* Instance();

    bool changeUser(const QString& name, const QString& password, QString& message);
    bool addUser(UserType type, const QString& name, const QString& password, QString& message);
    bool deleteUser(const QString& name, QString& message);
    bool changeUserPassword(const QString& oldPassword, const QString& newPassword, QString& message);
    void LogOut();
    int getUserType() const { return userType; }
    QString getUserName() const { return userName; }
    bool CanAllocate() const { return userType == Administrator; }
    void getAllUsersName(QVector<QString>& names, QVector<UserType>& types);
    // which 1: the technicians' flags, otherwise the operators'.
    void getallPermission(int* flags, int which);
    // Stores both classes' flags; false (and nothing changed) when they could not be written.
    bool RecordPermission(int (&technician)[7], int (&operatorFlags)[7]);
    // Shows why in the message box when it refuses.
    bool CheckPermission(int index);
    void closeDatabase();

    // Whether the last operation failed because the database could not be read or written.
    bool LastWriteFailed() const { return writeFailed; }
    // Where a UserDataBase.db that did not read whole was moved when the store was made
    // (a fresh one took its place); empty when none was.
    const QString& SetAside() const { return setAside; }

    static constexpr const char* kConnection = "sql_user_database_connection";
    static constexpr const char* kFile = "UserDataBase.db";

private:
    void connectDatabase();
    QString ServicePassword() const;

    int userType = NoUser;
    QString userName = QStringLiteral(" ");
    QSqlDatabase db;
    QString setAside;
    bool writeFailed = false;
};
