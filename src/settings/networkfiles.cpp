/*
 * Carries a confirmed network setup into files in two steps. SaveNetworkFiles compares the edited
 * cards and record with those in force, writes the netplan and host files under ./cnt_net and
 * reports the differences as bits. PutNetworkFilesInForce then merges the card addresses into the
 * MAC register and, for a new host name, copies the host files to the system, so it relies on the
 * first step having written them. NetplanJson, HostsFileFor and RegisterMacFor only build the
 * contents, and WriteWhole stores them.
 */
#include "settings/networkfiles.h"

#include "core/wizardpara.h"
#include "netlink/linkjson.h"
#include "platform/host.h"
#include "settings/networkcheck.h"
#include "settings/systemactions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <glog/logging.h>

#include <cstring>

// These paths are relative to the working directory.
const char* const kNetplanFile = "./cnt_net/netplan_prejson.txt";
const char* const kHostnameFile = "./cnt_net/ls_hostname";
const char* const kHostsFile = "./cnt_net/ls_hosts";
const char* const kRegisterMacFile = "./cnt_net/registermac.txt";

namespace {

// Hosts files of a few thousand lines exist (blocking lists); a bigger file is not
// rewritten rather than cut.
constexpr qint64 kHostsLimit = 4 << 20;
constexpr qint64 kRegisterMacLimit = 1 << 20;

// Written beside and renamed: the system script never reads half a file.
bool WriteWhole(const char* path, const QByteArray& content)
{
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(QString::fromLatin1(path)).path());
    QSaveFile file(QString::fromLatin1(path));
    // A failed or short write never reaches commit(), so the previous file stays in place.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    LOG(ERROR) << "network file " << path << " could not be written";
    return false;
}

bool NamesLocalhost(const QString& line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
    // The first field is the address, so the search starts at the second. Only a whole field
    // counts, not a longer name that contains the word.
    return fields.size() > 1 && fields.indexOf(QStringLiteral("localhost"), 1) > 0;
}

// The host files for a new name; false when the system's hosts file is too big to
// rewrite (nothing written then).
bool WriteHostFiles(const QString& hostName)
{
    QByteArray hosts;
    QFile system(Host::systemPath(QStringLiteral("/etc/hosts")));
    if (system.open(QIODevice::ReadOnly)) {
        // One byte more than the limit is asked for, to tell a file that just fits from one that
        // is too big. A file that cannot be opened counts as empty.
        hosts = system.read(kHostsLimit + 1);
        if (hosts.size() > kHostsLimit) {
            LOG(ERROR) << "/etc/hosts is larger than " << kHostsLimit << " bytes: the host name files are not written";
            return false;
        }
    }
    // The hosts file is not attempted when the name file fails, and true means both were written.
    return WriteWhole(kHostnameFile, hostName.toLatin1()) && WriteWhole(kHostsFile, HostsFileFor(hosts, hostName));
}

bool SameText(const char (&a)[100], const char (&b)[100])
{
    // Compares up to the first zero byte, so leftovers behind it do not count as a change; the
    // size bounds a text that fills its array.
    return std::strncmp(a, b, sizeof a) == 0;
}

}  // namespace

QByteArray NetplanJson(const NetCard& cards)
{
    CJsonDoc root(cJSON_CreateObject());
    cJSON* list = cJSON_CreateArray();
    for (auto it = cards.cards.cbegin(); it != cards.cards.cend(); ++it) {
        // The three texts are read by index below, so an entry of another length is left out.
        if (it->size() != 3)
            continue;
        cJSON* card = cJSON_CreateObject();
        ccJSON_AddItemToObject(card, "name", it.key());
        ccJSON_AddItemToObject(card, "mac", cards.macs.value(it.key()));
        ccJSON_AddItemToObject(card, "address", it->at(0));
        ccJSON_AddItemToObject(card, "netmask", it->at(1));
        ccJSON_AddItemToObject(card, "gateway", it->at(2));
        cJSON_AddItemToArray(list, card);
    }
    // Adding an item hands it to its parent, so the list and its cards are freed with the root.
    cJSON_AddItemToObject(root.get(), "netcard_info", list);
    return PrintBody(root.get());
}

// Puts two lines for the new name on top. Of the lines above the first "#" line only those naming
// localhost are kept, and from that "#" line on the text stays. A head written earlier above it is
// therefore replaced, not stacked up.
QByteArray HostsFileFor(const QByteArray& systemHosts, const QString& hostName)
{
    QStringList lines = QString::fromLatin1(systemHosts).split(QLatin1Char('\n'));
    QStringList localhost;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(QLatin1Char('#')))
            continue;
        for (int j = 0; j < i; ++j) {
            if (NamesLocalhost(lines.at(j)))
                localhost << lines.at(j);
        }
        // The localhost lines are collected before this cut, which drops everything above the "#"
        // line.
        lines = lines.mid(i);
        break;
    }
    // The file ends with one empty line however often it is rewritten.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    lines << QString();
    QStringList out{QStringLiteral("127.0.1.1\t%1").arg(hostName), QStringLiteral("127.0.0.1\t%1").arg(hostName)};
    // This element gets its own line end in the loop below, so two empty lines separate the head
    // from the rest.
    out << localhost << QStringLiteral("\n") << lines;
    QByteArray bytes;
    for (const QString& line : out)
        bytes += line.toLatin1() + '\n';
    return bytes;
}

// Merges the cards into the existing "mac=address;netmask;gateway" lines. A card replaces the line
// of its own MAC, while lines of other MACs stay, so an adapter that is not listed now keeps its
// entry. The map writes the lines sorted by MAC.
QByteArray RegisterMacFor(const QByteArray& current, const NetCard& cards,
                          const std::function<QString(const QString& name)>& macOf)
{
    QMap<QByteArray, QByteArray> entries;
    for (const QByteArray& line : current.split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        // A line without exactly one "=" is dropped, which also removes the empty piece after the
        // last line end.
        if (parts.size() == 2)
            entries.insert(parts.at(0), parts.at(1) + '\n');
    }
    for (auto it = cards.cards.cbegin(); it != cards.cards.cend(); ++it) {
        const QString mac = macOf(it.key());
        // Without a MAC there is no key to store the card under.
        if (mac.isEmpty() || it->size() != 3)
            continue;
        entries.insert(mac.toUtf8(), it->join(QLatin1Char(';')).toUtf8() + '\n');
    }
    QByteArray out;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out += it.key() + '=' + it.value();
    return out;
}

QString SystemMacOf(const QString& interfaceName)
{
    // A name is never a path: "/" or ".." would leave the interface folder.
    if (interfaceName.isEmpty() || interfaceName.contains(QLatin1Char('/')) || interfaceName == QLatin1String(".."))
        return QString();
    QFile file(Host::systemPath(QStringLiteral("/sys/class/net/%1/address").arg(interfaceName)));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The line end has to go, because the MAC becomes the key in front of "=" in a one-line entry.
    // An interface that cannot be read gives an empty text, which RegisterMacFor skips.
    return QString::fromLatin1(file.read(4096)).remove(QLatin1Char('\n'));
}

NetworkSave SaveNetworkFiles(const WizardPara& inForce, const WizardPara& edited, const NetCard& netCard,
                             NetCard& netCardEdit)
{
    // The bits are combined, so one confirm can report several changes.
    NetworkSave save;
    if (netCardEdit.cards != netCard.cards) {
        WriteWhole(kNetplanFile, NetplanJson(netCardEdit));
        save.bits |= kNetCardsChanged;
    }
    if (inForce.cnt_net_enable != edited.cnt_net_enable)
        save.bits |= kLinkSwitchChanged;
    // The confirm refuses a name the system cannot take while the link is on; with the
    // link off the name is thrown away below and nothing is written for it.
    if (netCardEdit.hostName != netCard.hostName && ValidHostName(netCardEdit.hostName)) {
        save.hostFilesWritten = WriteHostFiles(netCardEdit.hostName);
        save.bits |= kHostNameChanged;
    }
    if (edited.cnt_net_enable) {
        // Name and video settings are compared only while the link is on; changes made with it off
        // set no bit here.
        if (!SameText(inForce.CntNet_UseName, edited.CntNet_UseName) || inForce.video_type != edited.video_type ||
            inForce.video_fps != edited.video_fps || inForce.enable_ng_video != edited.enable_ng_video)
            save.bits |= kLinkSettingsChanged;
    } else {
        // Comes after the comparison above, which still needs the edited name.
        netCardEdit.hostName = netCard.hostName;
    }
    return save;
}

void PutNetworkFilesInForce(const NetCard& netCardEdit, bool newHostName)
{
    // A missing register leaves this empty, and the new one is then built from the cards alone.
    QByteArray current;
    QFile file(QString::fromLatin1(kRegisterMacFile));
    if (file.open(QIODevice::ReadOnly))
        current = file.read(kRegisterMacLimit);
    // Closed before WriteWhole puts a new file in its place.
    file.close();
    const QByteArray updated = RegisterMacFor(current, netCardEdit, SystemMacOf);
    // With no entry at all, an existing register is left as it is, not emptied.
    if (!updated.isEmpty())
        WriteWhole(kRegisterMacFile, updated);
    if (!newHostName)
        return;
    // Only a name this confirm put in force reaches the system: an old ls_hostname or a
    // name thrown away with the link off never does.
    for (const auto& [from, to] : {std::pair{kHostnameFile, "/etc/hostname"}, std::pair{kHostsFile, "/etc/hosts"}}) {
        const QString target = Host::systemPath(QLatin1String(to));
        QDir().mkpath(QFileInfo(target).path());
        // A failed copy is logged and the loop goes on, so the second file is still tried.
        if (!SystemActions::CopyWhole(QString::fromLatin1(from), target))
            LOG(ERROR) << "copy of " << from << " to " << to << " failed";
    }
}
