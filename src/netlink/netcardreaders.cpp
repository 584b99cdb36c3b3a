// The link's readers of the network-card information: interface table, MAC table and
// host name, from the system through the host seam.

#include "netlink/network.h"

#include "platform/host.h"

#include <QFile>

namespace {

// The route query may take long on a panel whose network is still coming up.
constexpr int kRouteWaitMs = 30000;
// /proc/net/dev and a MAC file are a few kilobytes at most.
constexpr qint64 kSystemFileLimit = 1 << 20;

QString readSystemFile(const QString& path)
{
    QFile file(Host::systemPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.read(kSystemFileLimit));
}

}  // namespace

QMap<QString, QStringList> CNT_Net::getNewNetCardInfo()
{
    const QStringList none = {QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0")};
    QMap<QString, QStringList> cards;
    for (const auto& device : ParseNetDev(readSystemFile(QStringLiteral("/proc/net/dev"))))
        cards.insert(device.first, none);

    QList<InterfaceAddress> addresses;
    if (!ListInterfaceAddresses(&addresses))
        return {};
    for (const InterfaceAddress& a : addresses) {
        if (a.name != QLatin1String("lo"))
            cards.insert(a.name, {a.address, a.netmask, QStringLiteral("0.0.0.0")});
    }

    const Host::Captured route =
        Host::capture(QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("show")}, kRouteWaitMs);
    if (route.ran) {
        const auto [gateway, device] = ParseDefaultRoute(QString::fromLocal8Bit(route.output));
        auto card = cards.find(device);
        if (!gateway.isEmpty() && card != cards.end() && card->size() == 3)
            (*card)[2] = gateway;
    }
    return cards;
}

QMap<QString, QString> CNT_Net::getNetMac()
{
    QMap<QString, QString> macs;
    for (const QString& name : ParseMacInterfaces(readSystemFile(QStringLiteral("/proc/net/dev")))) {
        // A name is never a path: "/" or ".." would leave the interface folder.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".."))
            continue;
        QFile file(Host::systemPath(QStringLiteral("/sys/class/net/%1/address").arg(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        macs.insert(name, QString::fromLocal8Bit(file.read(4096)).remove(QLatin1Char('\n')));
    }
    return macs;
}

QString CNT_Net::getNetHostName()
{
    return Host::hostName();
}
