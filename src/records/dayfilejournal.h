#pragma once

#include <QSqlDatabase>

// The journal of the records' day files. While a day is written the file runs in
// write-ahead mode: a commit appends to the log beside the file and waits for no disk
// sync (the log is synced at its checkpoints), so recording never holds up the GUI
// thread; a power cut can take the last few writes with it, but never leaves one half
// done or the file broken. Before a day file is moved or archived it is taken back to
// one whole file.

void UseWriteAhead(QSqlDatabase& db);

// Folds the log back into the file and closes the connection. False, with the
// connection closed all the same, when another connection still holds the file and
// part of it may still be in the log: the file must not be moved then.
bool CloseWhole(QSqlDatabase& db);
