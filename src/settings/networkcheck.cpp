#include "settings/networkcheck.h"

#include <optional>

namespace {

// A dotted IPv4 address of four decimal octets.
std::optional<quint32> ParseAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        const uint octet = part.toUInt();
        if (octet > 255)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    return value;
}

// A netmask of leading ones only, at least one.
bool ContiguousMask(quint32 mask)
{
    return mask != 0 && ((~mask + 1) & ~mask) == 0;
}

// A host of the subnet: not its network or broadcast address where the subnet has
// those (a /31 or /32 has none).
bool HostOfSubnet(quint32 address, quint32 mask)
{
    if (~mask <= 1)
        return true;
    const quint32 host = address & ~mask;
    return host != 0 && host != ~mask;
}

}  // namespace

bool ValidHostName(const QString& name)
{
    if (name.isEmpty() || name.size() > 63 || name.startsWith(QLatin1Char('-')) ||
        name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !digit && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

int CardTextProblem(const QStringList& texts)
{
    if (texts.size() != 3)
        return 0;
    const std::optional<quint32> address = ParseAddress(texts.at(0));
    // An interface without an address of its own, as the system lists one.
    if (address == 0u && ParseAddress(texts.at(1)) == 0u && ParseAddress(texts.at(2)) == 0u)
        return -1;
    const quint32 first = address ? *address >> 24 : 0;
    if (!address || first == 0 || first == 127 || first >= 224)
        return 0;
    const std::optional<quint32> mask = ParseAddress(texts.at(1));
    if (!mask || !ContiguousMask(*mask))
        return 1;
    if (!HostOfSubnet(*address, *mask))
        return 0;
    const std::optional<quint32> gateway = ParseAddress(texts.at(2));
    if (!gateway)
        return 2;
    if (*gateway == 0)
        return -1;
    if ((*gateway & *mask) != (*address & *mask) || *gateway == *address || !HostOfSubnet(*gateway, *mask))
        return 2;
    return -1;
}
