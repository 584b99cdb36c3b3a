/*
 * Sets up a link and a loopback client for it. The rig first writes the parameter row and host
 * name, puts its settings record and clock in force, and only then builds the link. The client
 * collects whole messages in drain(), which runs on arrival and whenever a test looks, and
 * acknowledges there if told to.
 */
#include "support/linkrig.h"

#include "core/appclock.h"
#include "core/globals.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"

#include <QHostAddress>
#include <QSqlDatabase>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

LinkClient::LinkClient(quint16 port)
{
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { drain(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.waitForConnected(60000);
}

void LinkClient::drain()
{
    reader.append(socket.readAll());
    Message m;
    // One read may bring several messages or only part of one; the reader keeps its bytes between
    // calls.
    while (reader.next(&m.type, &m.body)) {
        messages << m;
        if (autoAck) {
            ack();
            acked = messages.size();
        }
    }
}

void LinkClient::setAutoAck(bool on)
{
    autoAck = on;
    drain();
    // Covers a message that came before the switch. With one message and acked at 0 it sends one
    // acknowledgement; a second call finds 1 < 1 false and sends none.
    if (on && acked < messages.size()) {
        ack();
        acked = messages.size();
    }
}

const QList<LinkClient::Message>& LinkClient::received()
{
    drain();
    return messages;
}

QList<QByteArray> LinkClient::bodies()
{
    QList<QByteArray> out;
    for (const Message& m : received())
        out << m.body;
    return out;
}

void LinkClient::send(const QByteArray& raw)
{
    socket.write(raw);
    socket.flush();
}

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    if (cond())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cond())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more, since the loop may have ended by the time limit.
    return cond();
}

bool SetParamRow(const QString& name, const QString& value)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("linkrig"));
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        ok = db.open() && SysParam::set(db, name, value);
        db.close();
    }
    // Qt wants no QSqlDatabase object left on a connection being removed, so the inner block ends
    // db first.
    QSqlDatabase::removeDatabase(QStringLiteral("linkrig"));
    return ok;
}

LinkTiming LinkRig::ShortTiming()
{
    LinkTiming t;
    // Port 0 lets the system pick a free one; connect() asks the link which.
    t.port = 0;
    t.heartMs = 24 * 3600 * 1000;  // checked by hand in the tests
    t.ackWaitMs = 150;
    t.clientStopMs = 200;
    return t;
}

LinkTiming LinkRig::PatientTiming()
{
    LinkTiming t = ShortTiming();
    t.ackWaitMs = 60 * 1000;
    return t;
}

LinkRig::LinkRig(const LinkTiming& linkTiming)
    : timing(linkTiming), clockNow(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 0)))
{
    if (timing.shareKeyPath.isEmpty())
        timing.shareKeyPath = wd.path();
    SetParamRow(QStringLiteral("CntNet"), QStringLiteral("1 1 3 0 0 6 1 10000"));
    QDir().mkpath(QStringLiteral("sandbox/etc"));
    wd.writeText(QStringLiteral("sandbox/etc/hostname"), "panel-07\n");
    para = std::make_unique<WizardPara>();
    para->cnt_net_enable = 1;
    savedPara = gpWPara;
    gpWPara = para.get();
    SetAppClock([this] { return clockNow; });
    net = std::make_unique<CNT_Net>(timing);
}

LinkRig::~LinkRig()
{
    // The link goes first, while its settings and the clock, which captures this, still stand.
    net.reset();
    RemoveVideoShares(timing.shareKeyPath);
    SetAppClock(nullptr);
    gpWPara = savedPara;
}

void LinkRig::restart()
{
    // Without this reset the new link would be built while the old one still lived, and a fixed
    // port would be taken.
    net.reset();
    net = std::make_unique<CNT_Net>(timing);
}

std::unique_ptr<LinkClient> LinkRig::connect()
{
    auto client = std::make_unique<LinkClient>(net->serverPort());
    // The link has taken the connection once it counts the client alive. On a loaded
    // machine that can take seconds; a test that goes on before it finds no client and
    // no announced segments.
    WaitUntil([this] { return net->clientAlive.load(); }, 60000);
    return client;
}
