/*
 * Runs the network test by parsing the text output of two system commands. RunConnectionTest asks
 * for the routes, GatewayOfRoutes picks the gateway word out of them, and PingAnswered judges each
 * ping's output. The commands come in through the run argument, so the logic here does not depend
 * on how they are executed. ConnectionTestText then turns the flags into one line for the page.
 */
#include "settings/connectiontest.h"

#include "core/catalogue.h"

const char* const kPublicPingHost = "223.5.5.5";

QString GatewayOfRoutes(const QString& routes)
{
    // In "default via GW dev eth0" the word at index 1 contains "via", so index 2, GW, is
    // returned. Only the first match counts, even when nothing follows it.
    const QStringList words = routes.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        if (!words.at(i).contains(QLatin1String("via")))
            continue;
        return i + 1 < words.size() ? words.at(i + 1) : QStringLiteral("null");
    }
    return QStringLiteral("null");
}

bool PingAnswered(const QString& output)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QLatin1String("time="));
        if (at < 0)
            continue;
        // From "ttl=64 time=0.345 ms" this takes "0.345 ms", and the chop leaves "0.345".
        QString time = line.mid(at + 5);
        time.chop(3);
        // Replies on a plant network come back in fractions of a millisecond.
        bool number = false;
        const double ms = time.trimmed().toDouble(&number);
        if (number && ms != 0)
            return true;
    }
    return false;
}

ConnectionTestResult RunConnectionTest(const ConnectionCommand& run)
{
    ConnectionTestResult result;
    const Host::Captured routes =
        run(QStringLiteral("ip"), {QStringLiteral("route"), QStringLiteral("show")}, kConnectionCommandWaitMs);
    const QString gateway = routes.ran ? GatewayOfRoutes(QString::fromUtf8(routes.output)) : QStringLiteral("null");
    // The word "null" marks a missing gateway, whether the command failed or no route named one.
    if (gateway == QLatin1String("null"))
        return result;
    result.gatewayFound = true;
    auto answered = [&](const QString& address, const char* deadline) {
        // The -w deadline, in seconds, makes ping end by itself long before the command wait of
        // 30000 ms runs out.
        const Host::Captured ping = run(QStringLiteral("ping"), {address, QStringLiteral("-w"), QLatin1String(deadline)},
                                        kConnectionCommandWaitMs);
        return ping.ran && PingAnswered(QString::fromUtf8(ping.output));
    };
    result.lan = answered(gateway, "2");
    result.internet = answered(QLatin1String(kPublicPingHost), "3");
    return result;
}

QString ConnectionTestText(const ConnectionTestResult& result, bool serverAlive)
{
    if (!result.gatewayFound)
        return LanStr(419);
    return LanStr(result.lan ? 420 : 421) + QLatin1Char(',') + LanStr(result.internet ? 422 : 423) +
           QLatin1Char(',') + LanStr(serverAlive ? 439 : 440);
}
