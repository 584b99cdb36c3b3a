#pragma once

#include "netlink/netcard.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

class WizardPara;

// The network files of the confirm step. A system script outside the program turns
// them into the panel's network configuration at its next start; their layouts are
// fixed by that script.

extern const char* const kNetplanFile;      // ./cnt_net/netplan_prejson.txt
extern const char* const kHostnameFile;     // ./cnt_net/ls_hostname
extern const char* const kHostsFile;        // ./cnt_net/ls_hosts
extern const char* const kRegisterMacFile;  // ./cnt_net/registermac.txt

// Change bits of SaveNetParam.
constexpr int kNetCardsChanged = 1;
constexpr int kLinkSwitchChanged = 2;
constexpr int kHostNameChanged = 4;
constexpr int kLinkSettingsChanged = 8;

// The printed JSON of the interfaces that have their three texts, in name order.
QByteArray NetplanJson(const NetCard& cards);

// The hosts file for a new host name made from the system's one: its two loopback
// lines first, then the lines from its first comment on (all of them when it has no
// comment). A line before that comment naming "localhost" is kept below the new lines:
// without it the panel's own programs no longer reach localhost.
QByteArray HostsFileFor(const QByteArray& systemHosts, const QString& hostName);

// "registermac.txt" with a line "<MAC>=<address>;<netmask>;<gateway>" set for each
// interface whose MAC macOf answers (empty: none). Lines that are not one "key=value"
// are dropped; every line ends with a line end.
QByteArray RegisterMacFor(const QByteArray& current, const NetCard& cards,
                          const std::function<QString(const QString& name)>& macOf);

// The MAC the system reports for an interface (its /sys/class/net address, through
// the host seam); empty when it cannot be read.
QString SystemMacOf(const QString& interfaceName);

// What SaveNetworkFiles did.
struct NetworkSave {
    int bits = 0;                 // 0: nothing network-related changed
    bool hostFilesWritten = false;  // ls_hostname and ls_hosts hold a new name
};

// Writes the network files for the edited copies and tells what changed. With the
// link switched off the edited host name falls back to the one in force.
NetworkSave SaveNetworkFiles(const WizardPara& inForce, const WizardPara& edited, const NetCard& netCard,
                             NetCard& netCardEdit);

// Puts confirmed network files in force: "registermac.txt" updated for the edited
// cards and, when a new host name came into force, the host files copied to
// /etc/hostname and /etc/hosts (through the host seam).
void PutNetworkFilesInForce(const NetCard& netCardEdit, bool newHostName);
