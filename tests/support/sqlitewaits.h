#pragma once

#include <QtGlobal>

// The waits of SQLite statements for a file another program holds, counted per thread:
// a statement that waits for a held file sleeps between its tries (the busy timeout),
// one that fails at once never sleeps. Whether a path waited is told by the count, not
// by how long it took, which a machine busy with other work changes.
namespace SqliteWaits {

// Counts from now on, on every connection opened afterwards (SQLite's default file
// system is wrapped for the rest of the process). False when that cannot be done.
bool Watch();

// The sleeps of the calling thread's statements so far.
qint64 OnThisThread();

}  // namespace SqliteWaits
