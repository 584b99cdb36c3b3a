#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The logic behind the network extras dialog, apart from its screen: the client's
// product and reminder answers, the client's server table and the port
// traffic view.

// The product names of a product answer ({"result": [{"product_name": ...}, ...]}). False
// when it is no JSON, has no "result", or an element lacks its name: then nothing counts.
bool ParseProductNames(const QString& answer, QStringList* names);

// The combo's items after an answer: the product in use first (once), then the answer's
// names in their order. inUse empty: the combo had no items, only the names.
QStringList MergeProductNames(const QString& inUse, bool hadItems, QStringList names);

// One reminder row: operator, created, notified (local "yy-MM-dd hh:mm:ss"), duration in
// minutes, name. A row cut short by a missing member holds the cells read before it.
struct ReminderAnswer {
    bool parsed = false;       // JSON with a "result" member
    QList<QStringList> rows;   // the rows to show, the last one possibly cut short
};
ReminderAnswer ParseReminders(const QString& answer);

// The four rows of the client's server table.
struct ServerSettings {
    // Present only for the rows the table holds.
    QMap<QString, QString> values;  // row name -> value
    static const QStringList& RowNames();  // serverip_info, serverip_file, serverport_info, serverport_file
};

// Reads the rows of info_sysconf in dbPath on a connection of its own, open only while it
// reads. False when the file is missing (nothing read). A database that does not open
// is logged and reads nothing.
bool ReadServerSettings(const QString& dbPath, ServerSettings* out);
// Updates the rows that exist (values bound, never pasted into the statement); rows
// missing are not made. False when the file is missing.
bool UpdateServerSettings(const QString& dbPath, const ServerSettings& settings);

// Traffic of the network ports between two readings of /proc/net/dev, and which links
// run according to ifconfig.
class PortTraffic {
public:
    // The first reading: counters only; no interface runs yet.
    void Start(const QString& netDev);
    // A refresh: the links from ifconfig's output, the bytes received since the last
    // reading. A counter that went back (interface reset) gives no rate this time.
    void Refresh(const QString& ifconfig, const QString& netDev);

    struct Row {
        QString name;
        bool running = false;
        bool hasRate = false;
        qint64 bytesPerSecond = 0;
    };
    // One row per interface in name order, the rate over the 3 s refresh period.
    QList<Row> Rows() const;

    QMap<QString, bool> linkRunning;
    QMap<QString, qint64> rxBytes;
    QMap<QString, qint64> rxDelta;
};

// Interface name -> the link runs, from ifconfig's output (the loopback left out).
QMap<QString, bool> ParseIfconfigRunning(const QString& output);
