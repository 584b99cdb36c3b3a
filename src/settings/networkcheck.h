#pragma once

#include <QString>
#include <QStringList>

// What the network page lets through to the network files: a wrong line there takes
// the panel off the plant network at its next start, so the confirm refuses it first.

// A host name the system accepts: 1 to 63 letters, digits, "-" and ".", not starting
// with "-" or ".".
bool ValidHostName(const QString& name);

// The first of an interface's three texts (address, netmask, gateway) that cannot be
// used, or -1 when all three can: the address a dotted IPv4 host address (not 0.x,
// loopback, multicast or above, nor its subnet's network or broadcast address); the
// netmask a run of 1 to 32 leading one bits; the gateway "0.0.0.0" (none) or a host
// of the address's subnet other than the address itself. All three "0.0.0.0" stand for
// an interface without an address and can be used.
int CardTextProblem(const QStringList& texts);
