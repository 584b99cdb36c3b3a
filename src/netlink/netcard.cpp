/*
 * Turns the system's text about network interfaces into lists, and lists the IPv4 addresses
 * themselves. The parsers work on text alone and touch no file; CNT_Net's readers fetch the text
 * and join the results into one table by interface name. The only state kept is the replaceable
 * address source, which ListInterfaceAddresses asks before it falls back on the system.
 */
#include "netlink/netcard.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <utility>

namespace {

AddressSource& addressSource()
{
    static AddressSource source;
    return source;
}

QString dotted(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return QStringLiteral("0.0.0.0");
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        return QStringLiteral("0.0.0.0");
    return QString::fromLatin1(text);
}

bool systemAddresses(QList<InterfaceAddress>* out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // getifaddrs lists one entry per address and may give a null ifa_addr, so that test must
        // come before the family is read. An interface with two IPv4 addresses is appended twice.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name)
            continue;
        out->append({QString::fromLocal8Bit(a->ifa_name), dotted(a->ifa_addr), dotted(a->ifa_netmask)});
    }
    // The entries in out hold their own copies of the texts, so the list can be freed here.
    freeifaddrs(list);
    return true;
}

}  // namespace

QList<QPair<QString, qint64>> ParseNetDev(const QString& text)
{
    // The kernel writes the counter right after the colon once it has eight digits, so
    // the blank between them is optional: an interface that has received 100 MB is
    // still listed.
    static const QRegularExpression pattern(QStringLiteral("\\s+(\\S+?):\\s*(\\d+)"));
    QList<QPair<QString, qint64>> out;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) != QLatin1String("lo"))
            out.append({m.captured(1), m.captured(2).toLongLong()});
    }
    return out;
}

QStringList ParseMacInterfaces(const QString& text)
{
    QStringList names;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // With the blanks gone, the indented "  eth0: 123" becomes "eth0:123" and the name is what
        // precedes the first colon.
        line.remove(QLatin1Char(' '));
        if (line.contains(QLatin1String("lo")) || !line.contains(QLatin1Char(':')))
            continue;
        names << line.section(QLatin1Char(':'), 0, 0);
    }
    return names;
}

QPair<QString, QString> ParseDefaultRoute(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char(' '));
    // In "default via G dev eth0 proto" the word "via" is piece 1, the gateway G piece 2 and the
    // device piece 4, hence i + 1 and i + 3. The loop bound keeps i + 3 inside the list.
    for (int i = 0; i + 3 < pieces.size(); ++i) {
        if (pieces.at(i).contains(QLatin1String("via")))
            return {pieces.at(i + 1), pieces.at(i + 3)};
    }
    return {};
}

AddressSource SetAddressSource(AddressSource source)
{
    // The source replaced is handed back, so a caller can put it in again afterwards.
    return std::exchange(addressSource(), std::move(source));
}

bool ListInterfaceAddresses(QList<InterfaceAddress>* out)
{
    return addressSource() ? addressSource()(out) : systemAddresses(out);
}
