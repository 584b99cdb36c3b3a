// plantsim: a simulated plant-network client for the link on 127.0.0.1.
//
//   plantsim [--port N] [--mode ack|silent|late|drop] [--late-ms MS] [--drop-after N]
//            [--heart-ms MS] [--quiet]
//
// Connects to the link (and again whenever the connection is gone, once a second),
// prints every message it receives as "recv <type> <bytes>" followed by the body, and
// answers as the mode says:
//   ack     acknowledges each message at once and sends a heartbeat on connecting and
//           every --heart-ms (0: no heartbeat unless sent by a line command)
//   silent  sends nothing at all: no acknowledgement, no heartbeat
//   late    acknowledges each message only after --late-ms (heartbeats as in ack)
//   drop    like ack, but closes the connection after every --drop-after messages
// Line commands on standard input switch the mode ("mode silent"), send a raw reply
// ("send /reline/"), close the connection ("drop") or end it ("quit").
// --quiet prints the header lines only.
//
//   plantsim --free-port
// prints a loopback port that no program holds at the moment, for the demo to give
// both the application and the client.

#include "netlink/linkframe.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void Print(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PlantClient : public QObject {
public:
    QString mode = QStringLiteral("ack");
    int lateMs = 7000;
    int dropAfter = 5;
    bool quiet = false;
    quint16 port = 8890;

    void Start(int heartMs)
    {
        pace.setSingleShot(true);
        connect(&pace, &QTimer::timeout, this, [this] { SendNext(); });
        connect(&socket, &QTcpSocket::readyRead, this, [this] { OnRead(); });
        connect(&socket, &QTcpSocket::connected, this, [this] {
            reader = LinkFrameReader();
            Print("connected to 127.0.0.1:" + QByteArray::number(port));
            if (mode != QLatin1String("silent") && heart.isActive())
                Send("/heart/\r\n\r\n");
        });
        connect(&socket, &QTcpSocket::disconnected, this, [] { Print("disconnected"); });
        connect(&retry, &QTimer::timeout, this, [this] {
            if (socket.state() == QAbstractSocket::UnconnectedState)
                socket.connectToHost(QHostAddress::LocalHost, port);
        });
        connect(&heart, &QTimer::timeout, this, [this] {
            if (mode != QLatin1String("silent"))
                Send("/heart/\r\n\r\n");
        });
        retry.start(1000);
        if (heartMs > 0)
            heart.start(heartMs);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    void Command(const QByteArray& line)
    {
        const QByteArray word = line.trimmed();
        if (word.startsWith("mode ")) {
            mode = QString::fromUtf8(word.mid(5).trimmed());
            Print("mode " + mode.toUtf8());
        } else if (word.startsWith("send ")) {
            Send(word.mid(5) + "\r\n\r\n");
        } else if (word == "drop") {
            socket.disconnectFromHost();
        } else if (word == "quit") {
            QCoreApplication::quit();
        } else if (!word.isEmpty()) {
            Print("commands: mode ack|silent|late|drop, send <head line>, drop, quit");
        }
    }

private:
    // The link reads one reply per read and ignores a read that holds two, so replies
    // leave one at a time, a little apart.
    void Send(const QByteArray& reply)
    {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return;
        outbox << reply;
        if (!pace.isActive())
            SendNext();
    }

    void SendNext()
    {
        if (outbox.isEmpty() || socket.state() != QAbstractSocket::ConnectedState) {
            outbox.clear();
            return;
        }
        socket.write(outbox.takeFirst());
        socket.flush();
        pace.start(kReplyGapMs);
    }

    void OnRead()
    {
        reader.append(socket.readAll());
        int type = 0;
        QByteArray body;
        while (reader.next(&type, &body)) {
            ++received;
            Print("recv " + QByteArray::number(type) + ' ' + QByteArray::number(body.size()));
            if (!quiet && !body.isEmpty())
                Print(body);
            Answer();
        }
        if (reader.broken()) {
            Print("stream broken: not a frame header");
            socket.abort();
        }
    }

    void Answer()
    {
        if (mode == QLatin1String("silent"))
            return;
        if (mode == QLatin1String("late")) {
            QTimer::singleShot(lateMs, this, [this] { Send("/back/\r\n\r\n"); });
            return;
        }
        Send("/back/\r\n\r\n");
        if (mode == QLatin1String("drop") && dropAfter > 0 && received % dropAfter == 0)
            QTimer::singleShot(0, this, [this] { socket.disconnectFromHost(); });
    }

    static constexpr int kReplyGapMs = 20;

    QTcpSocket socket;
    QList<QByteArray> outbox;
    QTimer pace;
    QTimer retry;
    QTimer heart;
    LinkFrameReader reader;
    qint64 received = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--free-port")) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 1;
        Print(QByteArray::number(probe.serverPort()));
        return 0;
    }
    PlantClient client;
    int heartMs = 20000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--port")) {
            client.port = quint16(value.toUInt());
            ++i;
        } else if (a == QLatin1String("--mode")) {
            client.mode = value;
            ++i;
        } else if (a == QLatin1String("--late-ms")) {
            client.lateMs = value.toInt();
            ++i;
        } else if (a == QLatin1String("--drop-after")) {
            client.dropAfter = value.toInt();
            ++i;
        } else if (a == QLatin1String("--heart-ms")) {
            heartMs = value.toInt() <= 0 ? 0 : qMax(10, value.toInt());
            ++i;
        } else if (a == QLatin1String("--quiet")) {
            client.quiet = true;
        } else {
            std::fprintf(stderr, "usage: plantsim [--port N] [--mode ack|silent|late|drop] [--late-ms MS] "
                                 "[--drop-after N] [--heart-ms MS] [--quiet]\n");
            return 2;
        }
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &client, [&] {
        char line[512];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line);
        if (n <= 0) {
            input.setEnabled(false);  // the end of the input does not end the client
            return;
        }
        for (const QByteArray& l : QByteArray(line, int(n)).split('\n'))
            client.Command(l);
    });
    client.Start(heartMs);
    return app.exec();
}
