#include "netlink/network.h"
#include "vision/paramroi.h"

#include "core/sysparam.h"
#include "platform/host.h"

#include <QFile>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QTcpServer>

#include <glog/logging.h>

namespace {

// The link's own enable row, read before the parameter record exists.
int readEnableSetting(bool* opened)
{
    int enable = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbCntNet"));
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        *opened = QFile::exists(QStringLiteral("PARAM.db")) && db.open();
        if (*opened) {
            QString value;
            if (SysParam::get(db, QStringLiteral("CntNet"), &value) == SysParam::Read::Found)
                enable = SysParam::ParseNumbers(value, 1).value(0);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dbCntNet"));
    return enable;
}

// The client always finds the server on its fixed port. Outside the panel several
// programs may run on one host (tests side by side), so there the port may be given
// in MOULD_NETLINK_PORT; 0 takes any free one.
quint16 listenPort()
{
    bool given = false;
    const int port = qEnvironmentVariableIntValue("MOULD_NETLINK_PORT", &given);
    if (Host::isPanel() || !given || port < 0 || port > 65535)
        return CNT_Net::kPort;
    return quint16(port);
}

}  // namespace

CNT_Net::CNT_Net(QObject* parent) : QObject(parent)
{
    bool opened = false;
    const int enable = readEnableSetting(&opened);
    if (!opened) {
        LOG(INFO) << "ErrorOpen";
        return;
    }
    if (enable == 0)
        return;
    Host::run(QStringLiteral("mkdir"), {QStringLiteral("-p"), QStringLiteral("./cnt_net/data/")});
    Host::run(QStringLiteral("rm"), {QStringLiteral("-f"), QStringLiteral("./cnt_net/chknettimes")});
    server = new QTcpServer(this);
    const quint16 port = listenPort();
    if (!server->listen(QHostAddress::LocalHost, port)) {
        LOG(ERROR) << "CNT: server cannot listen on 127.0.0.1:" << port << ": " << server->errorString().toStdString();
        return;
    }
    LOG(INFO) << "CNT: server is alread open...";
    isServerOpen = true;
}

void CNT_Net::CNT_FirstInit()
{
    LOG(INFO) << "CNT: first init";
}

void CNT_Net::CNT_ReStart()
{
    if (QFile::exists(QStringLiteral("./cnt_net/runNetClient.py")))
        Host::startDetached(QStringLiteral("python3"), {QStringLiteral("./cnt_net/runNetClient.py")});
}

// The messages of the link: queued once its sender lands.
void CNT_Net::CNT_AddUseMemory(int, int, int, void*) {}
void CNT_Net::CNT_SendRecord(const QDateTime&, const QString&, const QString&) {}
void CNT_Net::CNT_SendParam() {}
void CNT_Net::CNT_SendTempPic(const QString&) {}
void CNT_Net::CNT_SendROIParam(int, int) {}
void CNT_Net::CNT_SendDelTempPic(int, int, const QString&) {}
void CNT_Net::CNT_SendStatistics_Once(const QList<param_roi>&, bool, int) {}
