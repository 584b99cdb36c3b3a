#include "cycle/darorodava.h"

#include "camera/cameraglobals.h"
#include "camera/cameraprobe.h"
#include "camera/cammerwidget.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/databasecheck.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/logmanager.h"
#include "core/paneldevice.h"
#include "core/recordstore.h"
#include "core/wizardpara.h"
#include "cycle/cycleglobals.h"
#include "platform/host.h"
#include "uikit/accountdialogs.h"
#include "uikit/drawuserwidget.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/usermanager.h"
#include "vision/imageglobals.h"

#include <QDate>
#include <QSqlError>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <glog/logging.h>

#include <cstdlib>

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

    record_dir = QDir(QStringLiteral("./RECORD"));
    // A day change that a kill cut short is finished before the file is judged.
    RecoverRecordFiles(QStringLiteral("RECORD.db"), record_dir);
    param_db = OpenDatabase(QStringLiteral("dbIn"), QStringLiteral("PARAM.db"), QStringLiteral("sysparam"),
                            QStringLiteral("./paraGroup/default/PARAM.db"), QStringLiteral("./"), 160, 100);
    param_query = QSqlQuery(param_db);
    record_db = OpenDatabase(QStringLiteral("dbRecord"), QStringLiteral("RECORD.db"), QStringLiteral("RECORD"),
                             QStringLiteral("RECORDNULL.db"), QStringLiteral("RECORD.db"), 135, 300);
    serial_db = OpenDatabase(QStringLiteral("dbT"), QStringLiteral("SN.db"), QStringLiteral("sysparam"),
                             QStringLiteral("./paraGroup/default/SN.db"), QStringLiteral("./"), 160, 100);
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

    user_widget = new DrawUserWidget(this);
    user_widget->hide();
    DrawUserWidget::SetLeaveHook([this] {
        display_state = 0;
        update();
    });
    CreatePasswordBox();
    CreateAccountDialogs();

    if (!record_dir.exists())
        QDir().mkpath(QStringLiteral("./RECORD"));
    record_date = ReadRecordDate(QDir::current(), AppNow().date());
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

// Only tests end the window. Its camera slots read the window's state while they
// close their cameras, so they go first, while that state is still there (the
// children QWidget deletes would outlive it).
DaRoRodava::~DaRoRodava()
{
    qDeleteAll(findChildren<CammerWidget*>(Qt::FindDirectChildrenOnly));
    for (CammerWidget*& slot : camera_widget)
        slot = nullptr;
}

QSqlDatabase DaRoRodava::OpenDatabase(const QString& connection, const QString& file, const QString& table,
                                      const QString& defaultCopy, const QString& copyTarget, int entry, int settleMs)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(file);
    const DatabaseCheck check = CheckDatabaseFile(file, {table});
    if (check.good() && db.open())
        return db;
    const QString reason = check.good() ? db.lastError().text() : check.reason;
    LOG(ERROR) << file.toStdString() << " is broken (" << reason.toStdString() << "): "
               << LanStr(entry, 1).toStdString();
    RestoreAndReboot(file, defaultCopy, copyTarget, settleMs);
}

void DaRoRodava::RestoreAndReboot(const QString& file, const QString& defaultCopy, const QString& copyTarget,
                                  int settleMs)
{
    // The broken file is kept for whoever looks into it later; the copy must not
    // overwrite it.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        const QString aside = MoveBrokenAside(file, AppNow());
        if (aside.isEmpty()) {
            LOG(ERROR) << file.toStdString() << " cannot be moved aside; it is not replaced and the panel does not "
                                               "restart";
            google::FlushLogFiles(google::GLOG_INFO);
            std::exit(kBrokenDatabaseExit);
        }
        LOG(ERROR) << file.toStdString() << " moved aside to " << aside.toStdString();
    }
    if (Host::run(QStringLiteral("cp"), {QStringLiteral("-f"), defaultCopy, copyTarget}) != 0 ||
        !QFileInfo::exists(file)) {
        LOG(ERROR) << file.toStdString() << " cannot be restored from " << defaultCopy.toStdString()
                   << "; the panel does not restart";
        google::FlushLogFiles(google::GLOG_INFO);
        std::exit(kBrokenDatabaseExit);
    }
    LOG(ERROR) << file.toStdString() << " restored from " << defaultCopy.toStdString() << "; rebooting";
    QThread::msleep(settleMs);
    google::FlushLogFiles(google::GLOG_INFO);
    Host::run(QStringLiteral("reboot"));
    // Nothing else of the start-up runs: the panel is going down.
    std::exit(kBrokenDatabaseExit);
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
    UserManager::Instance()->LogOut();
    if (user_widget)
        user_widget->Reset(true);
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
