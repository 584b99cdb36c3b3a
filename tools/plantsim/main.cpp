// plantsim: a simulated plant-network client for the link on 127.0.0.1.
//
//   plantsim [--port N] [--mode ack|silent|late|drop] [--late-ms MS] [--drop-after N]
//            [--heart-ms MS] [--frames DIR] [--frame-ms MS] [--quiet]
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
// Like the plant's client it answers the product request (type 14) with three product
// names and the reminder request (type 17) with three reminders. Once the link has
// announced its shared-memory frames (type 9) it attaches every segment by its id and,
// every --frame-ms (2000), takes the segment's semaphore, copies the I420 frame and saves
// it as <--frames folder>/frame-<camera id>.png ("frame" on standard input saves at once).
//
//   plantsim --release-shared FOLDER
// removes the shared-memory segments and semaphores a link made with keys of FOLDER
// (the link never removes them itself).
//   plantsim --free-port
// prints a loopback port that no program holds at the moment, for the demo to give
// both the application and the client.

#include "netlink/linkframe.h"
#include "netlink/videoshare.h"

#include <cjson/cJSON.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>
#include <sys/sem.h>
#include <sys/shm.h>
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
    QString framesDir = QStringLiteral(".");
    int frameMs = 2000;

    void Start(int heartMs)
    {
        connect(&frameTimer, &QTimer::timeout, this, [this] { SaveFrames(); });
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
        } else if (word == "frame") {
            SaveFrames();
        } else if (word == "drop") {
            socket.disconnectFromHost();
        } else if (word == "quit") {
            QCoreApplication::quit();
        } else if (!word.isEmpty()) {
            Print("commands: mode ack|silent|late|drop, send <head line>, frame, drop, quit");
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
            if (type == 9)
                Attach(body);
            else if (type == 14 || type == 17)
                AnswerList(type);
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

    // The plant system's answers to the two list requests.
    void AnswerList(int type)
    {
        if (mode == QLatin1String("silent"))
            return;
        if (type == 14) {
            Send("SessionId:14\r\n\r\n{\"result\":[{\"product_name\":\"Cap 28mm\"},"
                 "{\"product_name\":\"Lid 90mm\"},{\"product_name\":\"Housing A2\"}]}");
            return;
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QByteArray list;
        const char* names[] = {"Change the mould insert", "Clean the cameras", "Check the ejector pins"};
        const char* operators[] = {"Li", "Wang", "Zhang"};
        for (int i = 0; i < 3; ++i) {
            list += QByteArray(i ? "," : "") + "{\"operator\":\"" + operators[i] + "\",\"create_utc\":" +
                    QByteArray::number(now - (i + 1) * 3600000LL) + ",\"notify_utc\":" +
                    QByteArray::number(now + (i + 1) * 1800000LL) + ",\"duration\":" + QByteArray::number(15 * (i + 1)) +
                    ",\"reminder_name\":\"" + names[i] + "\"}";
        }
        Send("SessionId:17\r\n\r\n{\"result\":[" + list + "]}");
    }

    struct Segment {
        int camera, shmid, semid, width, height, size;
        void* addr;
    };

    // The memory-info message: every segment it lists is attached by its id.
    void Attach(const QByteArray& body)
    {
        cJSON* doc = cJSON_ParseWithLength(body.constData(), size_t(body.size()));
        const cJSON* list = cJSON_GetObjectItemCaseSensitive(doc, "memoryinfo");
        const cJSON* e = nullptr;
        cJSON_ArrayForEach(e, (cJSON_IsArray(list) ? list : nullptr))
        {
            auto number = [e](const char* name) {
                const cJSON* item = cJSON_GetObjectItemCaseSensitive(e, name);
                return cJSON_IsNumber(item) ? item->valueint : -1;
            };
            Segment s{number("cameraid"), number("shmid"), number("semid"),
                      number("width"),    number("height"), number("size"), nullptr};
            if (s.shmid == -1 || s.width <= 0 || s.height <= 0 || s.size != s.width * s.height * 3 / 2)
                continue;
            void* addr = shmat(s.shmid, nullptr, SHM_RDONLY);
            if (addr == reinterpret_cast<void*>(-1)) {
                Print("segment " + QByteArray::number(s.shmid) + " cannot be attached");
                continue;
            }
            s.addr = addr;
            for (int i = int(segments.size()) - 1; i >= 0; --i) {
                if (segments.at(i).camera == s.camera) {
                    shmdt(segments.at(i).addr);  // announced anew after a reconnection
                    segments.removeAt(i);
                }
            }
            segments.push_back(s);
            Print("attached camera " + QByteArray::number(s.camera) + " segment " + QByteArray::number(s.shmid) +
                  " " + QByteArray::number(s.width) + "x" + QByteArray::number(s.height));
        }
        cJSON_Delete(doc);
        if (!segments.isEmpty() && !frameTimer.isActive())
            frameTimer.start(frameMs);
    }

    void SaveFrames()
    {
        for (const Segment& s : segments) {
            std::vector<unsigned char> copy(size_t(s.size));
            sembuf take{0, -1, SEM_UNDO};
            timespec wait{1, 0};
            if (s.semid != -1 && semtimedop(s.semid, &take, 1, &wait) == -1) {
                Print("camera " + QByteArray::number(s.camera) + ": semaphore busy, no frame");
                continue;
            }
            std::memcpy(copy.data(), s.addr, copy.size());
            if (s.semid != -1) {
                sembuf give{0, 1, SEM_UNDO};
                semop(s.semid, &give, 1);
            }
            cv::Mat i420(s.height * 3 / 2, s.width, CV_8UC1, copy.data());
            cv::Mat bgr;
            cv::cvtColor(i420, bgr, cv::COLOR_YUV2BGR_I420);
            const QString path = QDir(framesDir).filePath(QStringLiteral("frame-%1.png").arg(s.camera));
            // Written beside and renamed over the last one, so that whoever reads the
            // folder never finds half a picture.
            const QByteArray part =
                QFile::encodeName(QDir(framesDir).filePath(QStringLiteral("part-frame-%1.png").arg(s.camera)));
            if (cv::imwrite(part.toStdString(), bgr) &&
                std::rename(part.constData(), QFile::encodeName(path).constData()) == 0 && !saved.contains(s.camera)) {
                saved << s.camera;
                Print("frame " + QByteArray::number(s.camera) + " saved " + QFile::encodeName(path));
            }
        }
    }

    static constexpr int kReplyGapMs = 60;

    QList<Segment> segments;
    QList<int> saved;
    QTimer frameTimer;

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
    if (app.arguments().value(1) == QLatin1String("--release-shared") && app.arguments().size() == 3) {
        RemoveVideoShares(app.arguments().at(2));
        return 0;
    }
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
        } else if (a == QLatin1String("--frames")) {
            client.framesDir = value;
            ++i;
        } else if (a == QLatin1String("--frame-ms")) {
            client.frameMs = qMax(50, value.toInt());
            ++i;
        } else if (a == QLatin1String("--quiet")) {
            client.quiet = true;
        } else {
            std::fprintf(stderr, "usage: plantsim [--port N] [--mode ack|silent|late|drop] [--late-ms MS] "
                                 "[--drop-after N] [--heart-ms MS] [--frames DIR] [--frame-ms MS] [--quiet]\n");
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
