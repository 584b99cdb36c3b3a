#pragma once

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "core/heldwritequeue.h"

class QSqlError;
class QTimer;

// One moulding cycle as handed to the cycle-time store.
struct detectCycleInfo {
    QString start;          // start of the cycle, "yyyy-MM-dd hh:mm:ss.zzz"
    double duration = 0.0;  // length in seconds, tenths-of-a-second resolution
};

// The cycle-time store: one row per moulding cycle (idx, roundstart, roundtime) in
// "DetectCycle.db" of the working directory. "./DetectCycle/time.txt" holds the date
// on which that file was begun; a store made on a later date moves the file to
// "DetectCycle/<that date>.db" (never over an archive already there: then the file
// goes on collecting) and begins a new one. A file another program has open in a
// transaction is not moved from under it: it goes on collecting, time.txt keeps its
// date, and a later start archives it under that date.
//
// Recording uses a connection of its own, kept open on DetectCycle.db; the viewer reads
// a day through a second, read-only one (readDB/closeDB/setDefaultDB), so that showing
// an archived day never sends cycles elsewhere and recording never changes the day shown.
// One instance, DetectCycleSQL::instance, made by whichever user finds it missing and
// never deleted; GUI thread only.
class DetectCycleSQL : public QObject {
public:
    static DetectCycleSQL* instance;
    // The instance, made first when there is none.
    static DetectCycleSQL* Instance();
    // Today's cycles; the days before in the archive folder as <date>.db, the date in
    // this format (time.txt holds it too).
    static inline const QString kDayFile = QStringLiteral("DetectCycle.db");
    static inline const QString kArchiveDir = QStringLiteral("DetectCycle");
    static constexpr char kDateFormat[] = "yyyy-MM-dd";

    DetectCycleSQL();
    ~DetectCycleSQL() override;

    // Appends one row for the cycle: the start text and the length as its shortest text
    // ("12.3", "7"). It never waits for the file: while another program holds it, the
    // cycle waits in a queue (kWaiting at most) tried again every kRetryMs and with the
    // next cycle. False when the cycle is lost (the file refused it, or the queue was
    // full); every lost cycle is logged and counted in LostCycles.
    bool insertDate(detectCycleInfo info);
    static constexpr int kWaiting = 10000;
    static constexpr int kRetryMs = 1000;
    // Cycles not stored since the store was made, and cycles waiting for the file.
    int LostCycles() const { return waiting.Lost(); }
    int WaitingCycles() const { return waiting.Waiting(); }
    // Tries the waiting cycles again; true when none waits any more.
    bool storeWaiting();
    // The last try of an orderly end: the waiting cycles get at most waitMs for the file;
    // each one that still cannot go in is logged whole and counted lost.
    void LastTry(int waitMs);

    // The viewer's connection pointed at a day file and opened; an invalid connection
    // when the file does not open.
    QSqlDatabase readDB(QString name);
    void closeDB();
    // Points the viewer's connection back at "DetectCycle.db" (without opening it).
    void setDefaultDB();

    // The day DetectCycle.db holds first (its store date), then the archived dates, newest
    // first, all as yyyy-MM-dd; no day twice.
    QStringList getDBName();

    void readTime();
    void checkDate();
    // Archives the day file and begins an empty one; false when the file stays where it
    // is with its date (held by another program, or the move failed).
    bool createSQL();
    void createTable();

    QDate date;  // the date on which the current DetectCycle.db was begun
    // Where a DetectCycle.db that did not read whole was moved at construction (a fresh
    // one took its place); empty when none was.
    QString setAside;

private:
    void writeTime();
    bool makeEmptyCopy(const QString& fresh);
    bool openForRecording();
    bool makeTable(QSqlError* error);
    void afterWrite(bool kept);

    QSqlDatabase db;      // "dbDetectCycle": recording
    QSqlDatabase viewDb;  // "dbDetectCycleView": the day the viewer shows
    HeldWriteQueue waiting{"cycle time", kWaiting};
    QTimer* retry = nullptr;
    bool tableMade = false;  // the recording connection made (or found) the table
};
