#pragma once

#include <QString>

class QSqlError;

// What kept a screen from reading a store file. The screens read on the GUI thread,
// which also drives the machine's outputs, so a file another program holds is never
// waited for there; what does not read is said on the screen, naming the file, and is
// never shown as figures of 0 or an empty table. The next tap or opening tries again.
enum class StoreReadFault {
    None,
    Held,         // another program holds it locked
    NotDatabase,  // the file is not an SQLite database
    NoTable,      // the table the screen reads is not in it
    Unreadable,   // missing, does not open, or another failure
};

// The fault a failed open or statement met.
StoreReadFault StoreReadFaultOf(const QSqlError& error);

// The screen's line for fault (not None): the file's name, why it did not read and that
// nothing of it is shown. lan 0..2 picks the language; -1 the one in force.
QString StoreReadLine(const QString& file, const QString& table, StoreReadFault fault, int lan = -1);
