#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The panel's network interfaces as the link and the network pages know them.
struct NetCard {
    QMap<QString, QStringList> cards;  // interface -> IPv4 address, netmask, gateway ("0.0.0.0" when not found)
    QMap<QString, QString> macs;       // interface -> MAC address as the system prints it
    QString hostName;
};

// The interfaces of /proc/net/dev and their received-bytes counters, in file order,
// the loopback interface left out.
QList<QPair<QString, qint64>> ParseNetDev(const QString& text);

// The names of /proc/net/dev the MAC table reads: every line without "lo" anywhere
// that holds a ":", blanks removed, the text before its first ":".
QStringList ParseMacInterfaces(const QString& text);

// The first default route of "ip route show": (gateway, device); both empty when there
// is none. A device name that ends its line is not taken.
QPair<QString, QString> ParseDefaultRoute(const QString& text);

// One IPv4 address of an interface as the system lists it.
struct InterfaceAddress {
    QString name;
    QString address;
    QString netmask;
};

// The system's IPv4 interface addresses in its order; false when it cannot list them.
// Tests put a list of their own in its place; an empty function restores getifaddrs.
using AddressSource = std::function<bool(QList<InterfaceAddress>*)>;
AddressSource SetAddressSource(AddressSource source);
bool ListInterfaceAddresses(QList<InterfaceAddress>* out);
