#include "cycle/darorodava.h"

#include "camera/cameraglobals.h"
#include "camera/cameraprobe.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/logmanager.h"
#include "core/paneldevice.h"
#include "core/wizardpara.h"
#include "cycle/cycleglobals.h"
#include "platform/host.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "vision/imageglobals.h"

#include <QDate>
#include <QSqlError>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <glog/logging.h>

extern "C" {
#include <libavdevice/avdevice.h>
}

DaRoRodava::DaRoRodava(QWidget* parent) : QWidget(parent)
{
    gpWin = this;

    avdevice_register_all();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        gShowW = screen->geometry().width();
        gShowH = screen->geometry().height();
    }
    // Every screen is laid out in absolute coordinates of the whole panel; without a
    // window manager a maximised window would keep its default size.
    setGeometry(0, 0, gShowW, gShowH);
    CreateMessageBoxes();

    param_db = OpenDatabase(QStringLiteral("dbIn"), QStringLiteral("PARAM.db"),
                            QStringLiteral("./paraGroup/default/PARAM.db"), QStringLiteral("./"), 160, 100);
    param_query = QSqlQuery(param_db);
    record_db = OpenDatabase(QStringLiteral("dbRecord"), QStringLiteral("RECORD.db"), QStringLiteral("RECORDNULL.db"),
                             QStringLiteral("RECORD.db"), 135, 300);
    serial_db = OpenDatabase(QStringLiteral("dbT"), QStringLiteral("SN.db"), QStringLiteral("./paraGroup/default/SN.db"),
                             QStringLiteral("./"), 160, 100);
    serial_query = QSqlQuery(serial_db);

    gpWPara = new WizardPara;
    gpWPara->LoadDatafromFile();
    gpWParaBak = new WizardPara;

    if (!LogManager::instance())
        new LogManager(this);

    gisUseStatistics = gpWPara->enable_statistics;
    gpWPara->save_ok_record = 1;
    gTempNum = gpWPara->max_mold_num;
    gPicNumNG = gpWPara->ng_max_num;
    gPicNumOK = gpWPara->ok_record_max_num;
    gisCOM = gpWPara->serial_port;
    gisColor = gpWPara->enable_color_camera;
    gisGrayHue = gpWPara->enable_gray_channel;
    gisCut = 1 - gpWPara->prohibit_optimize;

    CheckCameraID();
    SetImageGeometry(gImageW, gImageH, gShowW, gShowH, gisColor);

    CreateChooseBoxAndKeypads();
    gpControlIO = new ControlPort;
    gpControlIO->IOSetOut(0, 1);
    gpControlIO->IOFlashOut();

    numCamera = 0;
    BuildCameraSlots();

    tsc_timer = new QTimer(this);
    logout_timer = new QTimer(this);
    lcd_timer = new QTimer(this);
    connect(tsc_timer, &QTimer::timeout, this, &DaRoRodava::TSClibrate);
    connect(logout_timer, &QTimer::timeout, this, &DaRoRodava::TimerLogout);
    connect(lcd_timer, &QTimer::timeout, this, &DaRoRodava::TimerLCD);
    screen_off = 0;
    tsc_pending = 0;
    pCurEdit = nullptr;
    gray_table = new QVector<QRgb>(256);
    for (int i = 0; i < 256; ++i)
        (*gray_table)[i] = qRgb(i, i, i);

    CreatePasswordBox();

    record_dir = QDir(QStringLiteral("./RECORD"));
    if (!record_dir.exists())
        QDir().mkpath(QStringLiteral("./RECORD"));
    ReadRecordDate();
    SlotCheckDate();
    date_timer = new QTimer(this);
    connect(date_timer, &QTimer::timeout, this, &DaRoRodava::SlotCheckDate);
    date_timer->start(60000);
    InsertRecord(LanStr(150).arg(numCamera));

    gisRunWTD = true;
    CountRead();
    if (gpWPara->location_level > 0)
        lcd_timer->start(gpWPara->location_level * 1000);
}

QSqlDatabase DaRoRodava::OpenDatabase(const QString& connection, const QString& file, const QString& defaultCopy,
                                      const QString& copyTarget, int entry, int settleMs)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    if (db.open())
        return db;
    LOG(ERROR) << "cannot open " << file.toStdString() << ": " << db.lastError().text().toStdString() << " ("
               << LanStr(entry).toStdString() << ")";
    Host::run(QStringLiteral("cp"), {QStringLiteral("-f"), defaultCopy, copyTarget});
    QThread::msleep(settleMs);
    Host::run(QStringLiteral("reboot"));
    return db;
}

void DaRoRodava::ReadRecordDate()
{
    QFile file(QStringLiteral("time.txt"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in >> record_date;
        return;
    }
    record_date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        QTextStream(&file) << record_date;
}

void DaRoRodava::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(rect(), *gpPixmapBG);
    else
        p.fillRect(rect(), QColor(0x1e, 0x27, 0x33));
}

void DaRoRodava::TimerLCD()
{
    lcd_timer->stop();
    LCDOnOff(0);
}

void DaRoRodava::TimerLogout()
{
    logout_timer->stop();
    login_level = 0;
}

void DaRoRodava::TSClibrate()
{
    tsc_timer->stop();
    if (gCameraID != 0)
        return;
    gpWarnBox->setText(LanStr(370));
    gpWarnBox->show();
    tsc_pending = 1;
}
