#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>

// The Wi-Fi file the network extras dialog writes for the system's supplicant, and its
// own reading of it. The supplicant takes a quoted value as the bytes between the first
// and the last quotation mark of its line, with no escapes; a name is therefore written
// quoted only when it reads back so (UTF-8, no quotation mark, backslash or control
// character), and otherwise as the hex digits of its UTF-8 bytes, which the supplicant
// also reads. A password has no such second form.
//
// The supplicant refuses the whole file, and so leaves the panel without any Wi-Fi, for
// a name over 32 bytes, a password under 8 or over 63 bytes, or a password holding a
// control character (below 0x20, or 0x7f); the lengths count the UTF-8 bytes written
// (a Chinese character is 3). Such fields are refused before anything is written.
class WifiFile {
public:
    static constexpr int kMaxNameBytes = 32;
    static constexpr int kMinPasswordBytes = 8;
    static constexpr int kMaxPasswordBytes = 63;

    // Why a name and password cannot be written, in the order they are tested.
    enum class Refusal {
        None,
        OneFieldEmpty,      // a name without a password or a password without a name
        NameTooLong,        // over kMaxNameBytes
        PasswordCharacter,  // a quotation mark or a control character
        PasswordLength,     // under kMinPasswordBytes or over kMaxPasswordBytes
    };
    // None when the supplicant reads the file back as typed. Both fields empty are
    // written as a file without a network: the Wi-Fi is cleared.
    static Refusal Check(const QString& name, const QString& password);

    // False when the password holds a byte the file cannot carry as typed: a quotation
    // mark (after it, the supplicant's reader takes a "#" for the start of a comment) or
    // a control character, which the supplicant refuses.
    static bool PasswordFits(const QString& password);

    // The name as the value of "ssid=": "quoted" or hex digits.
    static QByteArray SsidValue(const QString& name);

    // The file: one network block, UTF-8 with CRLF line ends, or nothing at all when both
    // fields are empty. Only for fields that Check passes.
    static QByteArray Block(const QString& name, const QString& password);

    // Name and password of a Wi-Fi file: the last "ssid=" and "psk=" line of each that
    // holds a value in a form the block writes; empty when none.
    static QPair<QString, QString> Parse(const QString& text);
};
