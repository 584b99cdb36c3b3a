#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// A written workbook read back by an independent reader (python3-openpyxl): sheet names
// in order, and per sheet its rows of cells, each cell {"t": "s"|"n"|"", "v": value}.
inline QJsonObject ReadWorkbook(const QString& path)
{
    static const char* script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "rows": {}}
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows():
        rows.append([{"t": "s" if isinstance(c.value, str) else ("n" if isinstance(c.value, (int, float)) else ""),
                      "v": c.value} for c in row])
    out["rows"][ws.title] = rows
print(json.dumps(out))
)";
    QProcess python;
    // Debian's own interpreter, where python3-openpyxl is installed.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
