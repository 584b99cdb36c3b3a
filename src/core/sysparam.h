#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

// The one door to the name/value rows of table sysparam (PARAM.db, SN.db). Names and
// values always travel as bound parameters, so a quote or any SQL inside a text is
// stored as itself. Every function says whether its statements ran; failures are
// logged with the database's own message.
namespace SysParam {

enum class Read { Found, Missing, Failed };

// The stored bytes of row `name` exactly as SQLite holds them (the first row when a
// name occurs twice).
Read getRaw(const QSqlDatabase& db, const QString& name, QByteArray* value);

// The value as text, decoded with TextBytes().
Read get(const QSqlDatabase& db, const QString& name, QString* value);

// Stores `value` in row `name`; a missing row is created, so a value is never dropped
// silently.
bool set(const QSqlDatabase& db, const QString& name, const QString& value);

// Creates row `name` with `value` when there is none; an existing row is left alone.
// *inserted (optional) tells whether the row was created.
bool ensure(const QSqlDatabase& db, const QString& name, const QString& value, bool* inserted = nullptr);

// Stored text bytes as UTF-8: valid UTF-8 comes back as it is; anything else was
// written as Latin-1 by older programs and is converted, so no character is lost.
QByteArray TextBytes(const QByteArray& raw);

// Number rows: decimal integers separated by single blanks.
QString JoinNumbers(const QVector<int>& values);

// Reads `count` numbers. A missing position reads 0; a token that is not a number
// (or does not fit an int) reads 0, and so does every later position; numbers beyond
// `count` are ignored. *badPosition (optional) is the position of that token, or -1;
// *read (optional) is how many positions hold a number of the text.
QVector<int> ParseNumbers(const QString& text, int count, int* badPosition = nullptr, int* read = nullptr);

// Whether table sysparam can be read at all; *error (optional) holds the database's
// reason when it cannot.
bool TableReadable(const QSqlDatabase& db, QString* error = nullptr);

}  // namespace SysParam
