#include "netlink/wififile.h"

#include <QStringView>

#include <optional>

namespace {

bool isControl(char c)
{
    return uchar(c) < 0x20 || uchar(c) == 0x7f;
}

QByteArray quoted(const QByteArray& value)
{
    return '"' + value + '"';
}

// The value of a "key=" line as the supplicant reads it: leading blanks skipped, a
// comment after the last quotation mark (or anywhere in an unquoted value) dropped,
// trailing blanks dropped. None when the line holds another key.
std::optional<QString> valueOf(QStringView line, QLatin1String key)
{
    while (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t' || line.front() == u'\r'))
        line = line.mid(1);
    if (!line.startsWith(key) || line.size() <= key.size() || line[key.size()] != u'=')
        return std::nullopt;
    QStringView value = line.mid(key.size() + 1);
    const qsizetype lastQuote = value.startsWith(u'"') ? value.lastIndexOf(u'"') : 0;
    const qsizetype comment = value.indexOf(u'#', lastQuote);
    if (comment >= 0)
        value = value.left(comment);
    while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t' || value.back() == u'\r'))
        value.chop(1);
    return value.toString();
}

// A quoted value's text; none when the value is not quoted.
std::optional<QString> unquoted(const std::optional<QString>& value)
{
    if (!value || value->size() < 2 || !value->startsWith(u'"') || !value->endsWith(u'"'))
        return std::nullopt;
    return value->mid(1, value->size() - 2);
}

// A hex value's text (its bytes read as UTF-8); none when it is not an even count of
// hex digits.
std::optional<QString> fromHex(const QString& value)
{
    if (value.isEmpty() || value.size() % 2 != 0)
        return std::nullopt;
    for (const QChar c : value)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return std::nullopt;
    return QString::fromUtf8(QByteArray::fromHex(value.toLatin1()));
}

}  // namespace

bool WifiFile::PasswordFits(const QString& password)
{
    for (const char c : password.toUtf8())
        if (c == '"' || isControl(c))
            return false;
    return true;
}

WifiFile::Refusal WifiFile::Check(const QString& name, const QString& password)
{
    if (name.isEmpty() && password.isEmpty())
        return Refusal::None;
    if (name.isEmpty() || password.isEmpty())
        return Refusal::OneFieldEmpty;
    if (name.toUtf8().size() > kMaxNameBytes)
        return Refusal::NameTooLong;
    if (!PasswordFits(password))
        return Refusal::PasswordCharacter;
    const qsizetype bytes = password.toUtf8().size();
    if (bytes < kMinPasswordBytes || bytes > kMaxPasswordBytes)
        return Refusal::PasswordLength;
    return Refusal::None;
}

QByteArray WifiFile::SsidValue(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    for (const char c : utf8)
        if (c == '"' || c == '\\' || isControl(c))
            return utf8.toHex();
    // Bytes that are no UTF-8 would not come back as the same text either.
    if (QString::fromUtf8(utf8) != name)
        return utf8.toHex();
    return quoted(utf8);
}

QByteArray WifiFile::Block(const QString& name, const QString& password)
{
    if (name.isEmpty() && password.isEmpty())
        return {};
    return "network={\r\n\tssid=" + SsidValue(name) + "\r\n\tpsk=" + quoted(password.toUtf8()) +
           "\r\n\tproto=RSN\r\n}\r\n";
}

QPair<QString, QString> WifiFile::Parse(const QString& text)
{
    QPair<QString, QString> out;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (const std::optional<QString> ssid = valueOf(line, QLatin1String("ssid"))) {
            if (const auto name = ssid->startsWith(u'"') ? unquoted(ssid) : fromHex(*ssid))
                out.first = *name;
        }
        if (const auto psk = unquoted(valueOf(line, QLatin1String("psk"))))
            out.second = *psk;
    }
    return out;
}
