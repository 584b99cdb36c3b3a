// Opens the network extras dialog against the simulated plant client, as the network
// page will, and saves pictures of its pages in both screen classes:
//   netextras --plantsim <path> --shots <folder>
// Run it in a working directory laid out like the installation with the plant link
// switched on (the CntNet row). It gives the dialog what a panel has: the client's
// server table (./cnt_net/sysconf.db, made when missing), and in the sandbox a
// /proc/net/dev and an ifconfig answer whose counters it moves on between the two
// refreshes of the port-state page. Pages: 3 (products from the client), 5 (servers),
// 6 (the client's reminders) and 7 (port state), as netextras-<page>-<width>.png.

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/pixmaps.h"
#include "core/wizardpara.h"
#include "netlink/network.h"
#include "netlink/othernetwidget.h"
#include "platform/host.h"
#include "uikit/combobox.h"
#include "uikit/kitglobals.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>

#include <cstdio>
#include <functional>

namespace {

// Runs the event loop in passes of at most 20 ms until cond holds or ms has passed, since replies
// and timers arrive only while events are processed. The condition is tested once more at the end,
// so one that comes true in the last pass still counts; it must be free of side effects.
bool WaitFor(const std::function<bool()>& cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

// Creates the missing folders first and replaces any earlier content, so a shorter text leaves no
// tail of the longer one. A file that cannot be opened is passed over without a message.
void Write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

// Only the received bytes of eth0 and wlan0 vary between calls; the other figures are fixed, so
// two snapshots differ in nothing else.
QByteArray NetDev(qint64 eth0, qint64 wlan0)
{
    return "Inter-|   Receive                                                |  Transmit\n"
           " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
           "    lo:  129638     1465    0    0    0     0          0         0   129638    1465    0    0    0     0       0          0\n"
           "  eth0: " + QByteArray::number(eth0) + "    8021    0    0    0     0          0         0  5530122    6112    0    0    0     0       0          0\n"
           " wlan0: " + QByteArray::number(wlan0) + "       0    0    0    0     0          0         0        0       0    0    0    0     0       0          0\n"
           "  eth1:       0       0    0    0    0     0          0         0        0       0    0    0    0     0       0          0\n";
}

// The client's settings database as the plant's client ships it.
void ServerTable()
{
    const QString path = QString::fromLatin1(OtherNetWidget::kServerDb);
    // An existing table is kept, with whatever addresses it holds.
    if (QFile::exists(path))
        return;
    {
        // A named connection leaves the default one alone. The inner block ends the lives of db
        // and the query before removeDatabase, which Qt requires to be called with no object still
        // using the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("netextras"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("create table info_sysconf (信息名称 text, 值 text)"));
            q.exec(QStringLiteral("insert into info_sysconf values ('serverip_info', '192.168.10.20'), "
                                  "('serverip_file', '192.168.10.21'), ('serverport_info', '9000'), "
                                  "('serverport_file', '9001')"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("netextras"));
}

bool Shot(QWidget* w, const QString& folder, const QString& name)
{
    // Lets pending layout and updates take effect before the widget is drawn into the picture.
    QCoreApplication::processEvents();
    const bool ok = w->grab().save(QDir(folder).filePath(name));
    std::printf("%s %s\n", ok ? "saved" : "not saved", qPrintable(name));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing option gives index -1, so this would pick argument 0, the program's own name; the
    // contains checks below reject that case.
    const QString plantsim = args.value(args.indexOf("--plantsim") + 1);
    const QString shots = args.value(args.indexOf("--shots") + 1);
    if (!args.contains("--plantsim") || !args.contains("--shots") || Host::isPanel()) {
        std::fprintf(stderr, "usage: netextras --plantsim <path> --shots <folder> (never on the panel)\n");
        return 2;
    }
    QDir().mkpath(shots);
    FillLanStr();
    LoadPixmaps();
    WizardPara para;
    para.cnt_net_enable = 1;
    // The same name as the second product the simulated client lists.
    std::snprintf(para.CntNet_ProName, sizeof para.CntNet_ProName, "%s", "Lid 90mm");
    gpWPara = &para;

    LinkTiming timing;
    // Port 0 lets the system choose a free port; the client is told the number actually taken
    // through serverPort().
    timing.port = 0;
    gpNet = new CNT_Net(timing);
    if (!gpNet->linkOpen) {
        std::fprintf(stderr, "netextras: the plant link is not switched on in PARAM.db\n");
        return 2;
    }
    QProcess client;
    client.start(plantsim, {"--port", QString::number(gpNet->serverPort()), "--heart-ms", "1000", "--quiet"});
    if (!WaitFor([] { return gpNet->clientAlive.load(); }, 10000)) {
        std::fprintf(stderr, "netextras: the simulated client did not connect\n");
        return 1;
    }
    ServerTable();
    Write(Host::systemPath("/proc/net/dev"), NetDev(88123456, 1024));
    // eth0 and wlan0 carry RUNNING while eth1 is only UP, so the port-state page has both cases to
    // show.
    Write(QDir(Host::sandboxRoot()).filePath("host-answers/ifconfig"),
          "eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
          "        inet 192.168.10.7  netmask 255.255.255.0  broadcast 192.168.10.255\n\n"
          "eth1: flags=4099<UP,BROADCAST,MULTICAST>  mtu 1500\n\n"
          "lo: flags=73<UP,LOOPBACK,RUNNING>  mtu 65536\n\n"
          "wlan0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n");

    int failures = 0;
    for (const QSize screen : {QSize(1920, 1080), QSize(1024, 768)}) {
        // The screen size is set before the boxes and the dialog are created, so they are made
        // anew for this screen class.
        gShowW = screen.width();
        gShowH = screen.height();
        delete gpChooseBox;
        gpChooseBox = nullptr;
        CreateMessageBoxes();
        CreateChooseBoxAndKeypads();
        OtherNetWidget dialog(nullptr);
        dialog.LoadSettings(para);
        dialog.show();
        const QString w = QString::number(screen.width());

        dialog.SlotStatistics();
        // The client sends three names, so more than one entry means its list has arrived. A
        // timeout is not counted as a failure: the picture is taken anyway, and only one that
        // cannot be saved raises the count.
        WaitFor([&] { return dialog.productCombo->count() > 1; }, 5000);
        failures += !Shot(&dialog, shots, "netextras-3-" + w + ".png");
        dialog.SlotServer();
        failures += !Shot(&dialog, shots, "netextras-5-" + w + ".png");
        dialog.SlotRemind();
        WaitFor([&] { return dialog.remindModel->rowCount() > 0; }, 5000);
        failures += !Shot(&dialog, shots, "netextras-6-" + w + ".png");
        dialog.SlotStartChk();
        dialog.SlotTimerChk();
        // The first reading must be in before the counters move, as the second is compared with
        // it.
        WaitFor([&] { return !dialog.traffic.linkRunning.isEmpty(); }, 5000);
        // eth0 rises by 123000 bytes to 88246456 and wlan0 by 1536 to 2560.
        Write(Host::systemPath("/proc/net/dev"), NetDev(88123456 + 3 * 41000, 1024 + 3 * 512));
        dialog.SlotTimerChk();
        WaitFor([&] { return !dialog.traffic.rxDelta.isEmpty(); }, 5000);
        failures += !Shot(&dialog, shots, "netextras-7-" + w + ".png");
        // Back to the starting counters; otherwise the second screen's first reading would already
        // hold the raised values and its difference would be zero.
        Write(Host::systemPath("/proc/net/dev"), NetDev(88123456, 1024));
        dialog.SlotCloseWgt();
    }
    client.kill();
    // Waits for the killed process to end, so that the QProcess is not destroyed while it still
    // runs.
    client.waitForFinished();
    return failures == 0 ? 0 : 1;
}
