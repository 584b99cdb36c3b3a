#pragma once

#include "platform/host.h"

#include <QString>
#include <QStringList>

#include <functional>

// The network page's connection test: the default gateway from the routing table, a
// ping of it (the plant network) and of a public address (the internet). It runs on a
// worker thread: the GUI thread runs the machine's cycle and cannot wait for pings.

// The public address pinged for the internet: a large public DNS service that answers
// ping from the panels' plants.
extern const char* const kPublicPingHost;

// Each command may take this long before it counts as failed.
constexpr int kConnectionCommandWaitMs = 30000;

// The word after the first word of "ip route show" that contains "via", when at
// least one word follows "via"; "null" otherwise.
QString GatewayOfRoutes(const QString& routes);

// Whether a ping answered: some line holding "time=" has, after it and without its
// last three characters (" ms"), a number other than 0.
bool PingAnswered(const QString& output);

struct ConnectionTestResult {
    bool gatewayFound = false;  // false: no ping was run
    bool lan = false;
    bool internet = false;
};

// Runs a command with its wait and answers what it printed (Host::capture's contract).
using ConnectionCommand = std::function<Host::Captured(const QString& program, const QStringList& args, int waitMs)>;

// The whole test, blocking: for a worker thread.
ConnectionTestResult RunConnectionTest(const ConnectionCommand& run);

// The page's text for a result (entry 419 without a gateway), in the language in force.
QString ConnectionTestText(const ConnectionTestResult& result, bool serverAlive);
