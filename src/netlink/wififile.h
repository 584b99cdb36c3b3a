#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>

// The Wi-Fi file the network extras dialog writes for the system's supplicant, and its
// own reading of it. The supplicant takes a quoted value as the bytes between the first
// and the last quotation mark of its line, with no escapes; a name is therefore written
// quoted only when it reads back so (UTF-8, no quotation mark, backslash or control
// character), and otherwise as the hex digits of its UTF-8 bytes, which the supplicant
// also reads. A password has no such second form: one holding a quotation mark or a
// line break cannot be written at all.
class WifiFile {
public:
    // False when the password cannot be written so that the supplicant reads it back as
    // typed: it holds a quotation mark, a line break or a NUL.
    static bool PasswordFits(const QString& password);

    // The name as the value of "ssid=": "quoted" or hex digits.
    static QByteArray SsidValue(const QString& name);

    // The network block, UTF-8 with CRLF line ends. Only for a password that fits.
    static QByteArray Block(const QString& name, const QString& password);

    // Name and password of a Wi-Fi file: the last "ssid=" and "psk=" line of each that
    // holds a value in a form the block writes; empty when none.
    static QPair<QString, QString> Parse(const QString& text);
};
