/*
 * Turns the compiled-in text table into gaLanStr and serves single texts from it. FillLanStr
 * clears the array and hands the resource's bytes to ParseLanTable, which checks the encoding,
 * splits lines and tabs, and has ParseCell undo the quoting of each text. LanStr then only reads,
 * so the fill must come first; before it every text is null.
 */
#include "core/catalogue.h"

#include "core/wizardpara.h"

#include <QFile>
#include <QStringDecoder>
#include <glog/logging.h>

QString gaLanStr[2048][3];

namespace {

constexpr int kEntries = 2048;
constexpr int kLanguages = 3;

// One cell: "-" leaves the text null, otherwise a quoted text with \r, \n, \t and \\ escapes.
bool ParseCell(const QByteArray& cell, QString* text, QString* why)
{
    if (cell == "-")
        return true;
    // The size test matters for a lone quote, which both starts and ends with one and would give
    // sliced() a length of -1.
    if (cell.size() < 2 || !cell.startsWith('"') || !cell.endsWith('"')) {
        *why = QStringLiteral("a text must stand between double quotes, or be - when never filled");
        return false;
    }
    const QByteArray body = cell.sliced(1, cell.size() - 2);
    QByteArray raw;
    raw.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\\') {
            raw.append(c);
            continue;
        }
        // A backslash at the end of the text reads as a zero byte and is refused like an unknown
        // escape.
        const char next = i + 1 < body.size() ? body[i + 1] : '\0';
        switch (next) {
        case 'r': raw.append('\r'); break;
        case 'n': raw.append('\n'); break;
        case 't': raw.append('\t'); break;
        case '\\': raw.append('\\'); break;
        default:
            *why = QStringLiteral("unknown escape after a backslash");
            return false;
        }
        // Steps over the escaped character too: in \\n the pair gives one backslash and the n
        // stays a plain letter.
        ++i;
    }
    // fromUtf8 of nothing may give a null text; "" must stay an empty, filled one.
    *text = raw.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(raw);
    return true;
}

}  // namespace

bool ParseLanTable(const QByteArray& data, QString (*table)[3], QString* error)
{
    // The decoder works only when its result is turned into a QString; before that hasError() has
    // nothing to report.
    QStringDecoder check(QStringDecoder::Utf8);
    (void)QString(check(data));
    if (check.hasError()) {
        *error = QStringLiteral("the table is not valid UTF-8");
        return false;
    }

    bool seen[kEntries] = {};
    int lineNo = 0;
    for (QByteArray line : data.split('\n')) {
        ++lineNo;
        if (line.endsWith('\r'))  // a checkout with CRLF line ends; texts keep theirs escaped
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;

        auto fail = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2").arg(lineNo).arg(why);
            return false;
        };
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 1 + kLanguages)
            return fail(QStringLiteral("expected an entry and three texts separated by tabs"));
        bool numeric = false;
        const int entry = fields[0].toInt(&numeric);
        if (!numeric || entry < 0 || entry >= kEntries)
            return fail(QStringLiteral("entry number outside 0..2047"));
        if (seen[entry])
            return fail(QStringLiteral("entry %1 listed twice").arg(entry));
        seen[entry] = true;

        // All three cells are read before one is stored, so a malformed line leaves its own entry
        // untouched; the lines before it stay in table.
        QString texts[kLanguages];
        for (int lan = 0; lan < kLanguages; ++lan) {
            QString why;
            if (!ParseCell(fields[1 + lan], &texts[lan], &why))
                return fail(why);
        }
        for (int lan = 0; lan < kLanguages; ++lan) {
            if (!texts[lan].isNull())
                table[entry][lan] = texts[lan];
        }
    }
    return true;
}

void FillLanStr()
{
    Q_INIT_RESOURCE(catalogue);  // the table lives in a static library

    // Parsing writes filled cells only, so without this a text from an earlier fill would survive.
    for (auto& entry : gaLanStr) {
        for (QString& text : entry)
            text = QString();
    }
    QFile file(QStringLiteral(":/catalogue/catalogue.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "UI text table missing from the program";
        return;
    }
    QString error;
    if (!ParseLanTable(file.readAll(), gaLanStr, &error))
        LOG(ERROR) << "UI text table: " << error.toStdString();
}

const QString& LanStr(int entry, int lan)
{
    // Static because the result is a reference and must outlive the call.
    static const QString empty;
    if (entry < 0 || entry >= kEntries || lan < 0 || lan >= kLanguages)
        return empty;
    return gaLanStr[entry][lan];
}

const QString& LanStr(int entry)
{
    return LanStr(entry, gLan);
}
