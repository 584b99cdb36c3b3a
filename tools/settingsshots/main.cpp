// Pictures of the settings screen's pages and side screens, as the operator sees them over
// the main screen, without a machine: no cameras, every password gate open. Everything is
// pictured in both layouts (1920x1080 and 1024x768) and the three languages:
//   settingsshots <folder>     every page (factory view), also in the system functions
//                              1, 2, 3 and 5 (named "function<n>"); the date-time box and a
//                              confirmed change: its question box, its record line printed
//                              as "record: <line>"; in multi-detection with eight detections
//                              the Common and IO pages, the I/O mapping, terminal-name and
//                              cavity-name screens; the hardware display's two pages (from
//                              ./conf.txt and ./confnext.txt, two cameras in use), the
//                              camera reordering screen with three cameras and the help
//                              screen's alarm page (its pages drawn for the display); a
//                              parameter group backed up from the Advanced page and the
//                              Op-Record page with the lines written into
//                              ./RECORD-<display>-<language>.db; the network page over a
//                              panel of sandbox fixtures (in the folder network-page of the
//                              working directory) after a connection test
// Run it in a working directory laid out like the installation (it reads ./images/); the
// help pages are drawn for each display by drawhelp beside it; fixtures/ beside this file
// holds description files to show.

#include "camera/cameraglobals.h"
#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "core/pixmaps.h"
#include "core/recordstore.h"
#include "core/wizardpara.h"
#include "netlink/network.h"
#include "platform/host.h"
#include "settings/cameratuning.h"
#include "settings/customionamewidget.h"
#include "settings/editcavitywidget.h"
#include "settings/hardwareconfigurationwidget.h"
#include "settings/helpwidget.h"
#include "settings/iowidget.h"
#include "settings/settingseffects.h"
#include "settings/settingshost.h"
#include "settings/widgetchangecamera.h"
#include "settings/wizardparawidget.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/numberinput.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

// A main window with no camera that lets every page open.
class ShotHost : public SettingsHost, public TuningCameras {
public:
    bool CheckRoot() override { return true; }
    void ShowCamera(int) override {}
    int SaveOriginals() const override { return 0; }
    void SetSaveOriginals(int) override {}
    void RepaintWindow() override {}
    TuningCameras& Cameras() override { return *this; }
    int CameraCount() const override { return 1; }
    void Record(const QString& text) override { std::printf("record: %s\n", qPrintable(text)); }
    SettingsEffects& Effects() override { return effects; }
    void SetExposeTime(int) override {}
    void SetAdjustPlus(int) override {}
    void SetSharp(int) override {}
    void SetContrast(int) override {}
    void SetGamma(int) override {}
    void SetHMirror(int) override {}
    void SetVMirror(int) override {}
    void RestoreDefaultSettings(int) override {}
    bool AutoExposeStart(int) override { return false; }
    bool AutoExposeFinish(int, double*, int*) override { return false; }

private:
    SettingsEffects effects;
};

const char* const kLanguageNames[3] = {"zh-Hans", "en", "zh-Hant"};
const char* const kPageNames[6] = {"common", "camera", "network", "io", "advanced", "record"};

// A screen over a plain main screen of the whole display; side screens of the main
// window centre themselves on it.
QImage Shot(QWidget& screen, bool centred = false)
{
    QApplication::processEvents();
    QImage image(gShowW, gShowH, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x28, 0x30));
    QPainter p(&image);
    const QPoint at = centred ? QPoint((gShowW - screen.width()) / 2, (gShowH - screen.height()) / 2) : screen.pos();
    p.drawImage(at, screen.grab().toImage());
    return image;
}

QString Name(const char* what, QSize display = {gShowW, gShowH}, const char* language = "en")
{
    return QStringLiteral("settings-%1x%2-%3-%4.png")
        .arg(display.width())
        .arg(display.height())
        .arg(QLatin1String(language), QLatin1String(what));
}

bool Save(const QImage& image, const QString& path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A question or date-time box shown over the screen, saved as one picture.
bool SaveWithBox(WizardParaWidget& screen, QDialog* box, const QString& path)
{
    box->show();
    QApplication::processEvents();
    QImage image = Shot(screen);
    QPainter p(&image);
    p.drawImage(box->pos(), box->grab().toImage());
    p.end();
    return Save(image, path);
}

void Press(WizardParaWidget& screen, const char* id)
{
    static_cast<ColorButton*>(screen.Control(id))->click();
    QApplication::processEvents();
}

bool Pages(const QString& folder, QSize display, int lan, bool everyPage, int function = -1)
{
    // A system function other than the new panel's: its pages, named after it.
    const int savedFunction = gpWPara->system_function;
    const QString variant = function >= 0 ? QStringLiteral("function%1-").arg(function) : QString();
    if (function >= 0)
        gpWPara->system_function = gpWPara->system_function_set = function;
    struct Restore {
        int function;
        ~Restore() { gpWPara->system_function = gpWPara->system_function_set = function; }
    } restore{savedFunction};
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    ShotHost host;
    *gpWParaBak = *gpWPara;
    WizardParaWidget screen(nullptr, &host);
    screen.show();
    QApplication::processEvents();
    const QString stem = QDir(folder).filePath(QStringLiteral("settings-%1x%2-%3-%4")
                                                   .arg(display.width())
                                                   .arg(display.height())
                                                   .arg(kLanguageNames[lan], variant));
    bool ok = Save(Shot(screen), stem + kPageNames[0] + QStringLiteral(".png"));
    if (!everyPage)
        return ok;
    // The factory controls shown, as a technician sets the machine up.
    Press(screen, "btnToAdvance");
    static_cast<CheckBox*>(screen.Control("factoryParam"))->click();
    static_cast<CheckBox*>(screen.Control("linkEnable"))->setChecked(true);
    const char* const buttons[5] = {"btnToCommon", "btnToCamera", "btnToNetwork", "btnToIO", "btnToAdvance"};
    for (int page = 1; page < 5; ++page) {
        Press(screen, buttons[page]);
        ok &= Save(Shot(screen), stem + kPageNames[page] + QStringLiteral(".png"));
    }
    Press(screen, "btnRecord");
    ok &= Save(Shot(screen), stem + kPageNames[5] + QStringLiteral(".png"));
    Press(screen, "btnToCamera");
    Press(screen, "btnShowMode");
    ok &= Save(Shot(screen), stem + QStringLiteral("camera-simple.png"));
    return ok;
}

// A delay and camera 1's exposure changed and confirmed: the question over the screen.
bool Confirmed(const QString& folder, QSize display, int lan)
{
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    ShotHost host;
    gpWPara->enable_defect_detect = 1;
    *gpWParaBak = *gpWPara;
    WizardParaWidget screen(nullptr, &host);
    screen.show();
    QApplication::processEvents();
    // Changed from what the previous layout's picture confirmed.
    static_cast<EditBox*>(screen.Control("delay1"))->setValue(gpWPara->trigInDelay[0] + 25);
    Press(screen, "btnToCamera");
    static_cast<EditBox*>(screen.Control("exposure"))->setValue(gpWPara->expose_time[0] + 15);
    bool ok = true;
    bool asked = false;
    const DialogAnswerer previous = SetDialogAnswerer([&](QDialog* box) {
        ok &= SaveWithBox(screen, box, QDir(folder).filePath(Name("confirm-question", display, kLanguageNames[lan])));
        asked = true;
        return 1;  // yes: the box closes with it
    });
    Press(screen, "btnConfirm");
    SetDialogAnswerer(previous);
    return ok && asked && !screen.isVisible();
}

// The clock button's date-time box over the screen, left with Cancel (nothing is set).
bool TimeBox(const QString& folder, QSize display, int lan)
{
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    ShotHost host;
    *gpWParaBak = *gpWPara;
    WizardParaWidget screen(nullptr, &host);
    screen.show();
    QApplication::processEvents();
    Press(screen, "btnToAdvance");
    bool ok = true;
    bool shown = false;
    const DialogAnswerer previous = SetDialogAnswerer([&](QDialog* box) {
        ok &= SaveWithBox(screen, box, QDir(folder).filePath(Name("time-box", display, kLanguageNames[lan])));
        shown = true;
        return 0;
    });
    Press(screen, "btnModifyTime");
    SetDialogAnswerer(previous);
    return ok && shown;
}

// Multi-detection with eight detections: the Common and IO pages (factory view), the I/O
// mapping screen over the IO page, the terminal-name screen and the cavity editor of two
// cameras over the main screen, cavity 2 being renamed.
bool MultiDetection(const QString& folder, QSize display, int lan)
{
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    const char* language = kLanguageNames[lan];
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    const WizardPara saved = *gpWPara;
    gpWPara->system_function = gpWPara->system_function_set = 4;
    gpWPara->custom_detect_num = 8;
    gpWPara->factory_param = 1;
    // Detection 0 on the first input, 1 and 2 on the second, one row each after that.
    const int rows[8] = {0, 1, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 8; ++i) {
        gpWPara->output_detect[i] = rows[i];
        gpWPara->custom_input[i] = i;
        gpWPara->input_name_order[i] = i;
        gpWPara->output_name_order[i] = i;
    }
    *gpWParaBak = *gpWPara;
    ShotHost host;
    bool ok = true;
    {
        QWidget main;
        main.resize(display);
        WizardParaWidget screen(nullptr, &host);
        CustomIONameWidget names(&main, &screen, screen.ioWidget);
        names.init();
        screen.show();
        ok &= Save(Shot(screen), QDir(folder).filePath(Name("common-multidetection", display, language)));
        Press(screen, "btnToIO");
        ok &= Save(Shot(screen), QDir(folder).filePath(Name("io-multidetection", display, language)));
        Press(screen, "btnCustomIO");
        ok &= Save(Shot(screen), QDir(folder).filePath(Name("io-mapping", display, language)));
        names.show();
        ok &= Save(Shot(names, true), QDir(folder).filePath(Name("terminal-names", display, language)));
        names.hide();

        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        const int cameras = numCamera;
        numCamera = 2;
        {
            EditCavitywidget cavities(&main, &screen);
            cavities.Databaseinit();
            screen.SetSideScreen(WizardParaWidget::SideScreen::Cavity, &cavities);
            screen.show();
            Press(screen, "btnToAdvance");
            Press(screen, "btnEditCavity");
            cavities.field(1)->setText(QStringLiteral("左上"));
            ok &= Save(Shot(cavities, true), QDir(folder).filePath(Name("cavity-names", display, language)));
            cavities.Accept();
            ok &= cavities.getResult(0, 1) == QStringLiteral("左上") && screen.isVisible();
        }
        numCamera = cameras;
        QDir::setCurrent(previous);
    }
    *gpWPara = saved;
    return ok;
}

// The hardware display's two pages (two cameras in use), the camera reordering screen with
// three cameras (the first going to the third view) and the help screen's alarm page.
bool OtherSideScreens(const QString& folder, QSize display, int lan)
{
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    const char* language = kLanguageNames[lan];
    bool ok = true;
    gCameraID = 7;
    numCamera = 2;
    {
        HardwareConfigurationWidget hardware(nullptr, nullptr);
        hardware.show();
        ok &= Save(Shot(hardware), QDir(folder).filePath(Name("hardware-1", display, language)));
        if (!hardware.NextPageButton(1)->isHidden()) {
            hardware.NextPageButton(1)->click();
            ok &= Save(Shot(hardware), QDir(folder).filePath(Name("hardware-2", display, language)));
        }
    }
    numCamera = 3;
    {
        WidgetChangeCamera order(nullptr, nullptr);
        const int targets[3] = {2, 0, 1};
        for (int i = 0; i < 3; ++i)
            order.Combo(i)->setCurrentIndex(targets[i]);
        order.show();
        ok &= Save(Shot(order), QDir(folder).filePath(Name("camera-order", display, language)));
    }
    {
        // The help pages as the installation for this display draws them, beside this tool.
        QTemporaryDir pages;
        QProcess draw;
        draw.start(QCoreApplication::applicationDirPath() + QStringLiteral("/drawhelp"),
                   {pages.path(), QStringLiteral("%1x%2").arg(display.width()).arg(display.height())});
        if (!draw.waitForFinished(60000) || draw.exitStatus() != QProcess::NormalExit || draw.exitCode() != 0) {
            std::fprintf(stderr, "the help pages could not be drawn\n");
            return false;
        }
        // The screen reads its pages from the working directory when it shows them.
        const QString back = QDir::currentPath();
        QDir::setCurrent(pages.path());
        HelpWidget help(nullptr);
        if (help.PageCount() == 0) {
            std::fprintf(stderr, "no help pages in %s\n", qPrintable(HelpFolder(lan)));
            QDir::setCurrent(back);
            return false;
        }
        help.show();
        help.Button(2)->click();
        ok &= Save(Shot(help), QDir(folder).filePath(Name("help-alarm", display, language)));
        QDir::setCurrent(back);
    }
    numCamera = 1;
    gCameraID = 0;
    return ok;
}

// Writes its record lines into today's record file as well.
class RecordingShotHost : public ShotHost {
public:
    explicit RecordingShotHost(QSqlDatabase& today) : today(today) {}
    void Record(const QString& text) override
    {
        ShotHost::Record(text);
        InsertOperationRecord(today, AppNow().time(), RecordLevelText(2), text);
    }

private:
    QSqlDatabase& today;
};

// Two confirmed changes recorded in a record file of the picture's own, a parameter group
// backed up from the Advanced page and shown selected in its list, then the Op-Record page
// with today's lines.
bool GroupsAndRecord(const QString& folder, QSize display, int lan)
{
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    const char* language = kLanguageNames[lan];
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    // Each picture's own day of lines, in its own language.
    const QString file = QStringLiteral("RECORD-%1x%2-%3.db").arg(display.width()).arg(display.height()).arg(language);
    QFile::remove(file);
    const WizardPara saved = *gpWPara;
    bool ok = true;
    {
        QSqlDatabase today = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbRecord"));
        today.setDatabaseName(QDir::current().absoluteFilePath(file));
        if (!today.open() ||
            !QSqlQuery(today).exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)")))
            return false;
        RecordingShotHost host(today);
        gpWPara->enable_defect_detect = 1;
        WizardParaWidget screen(nullptr, &host);
        const DialogAnswerer previous = SetDialogAnswerer([](QDialog*) { return 1; });
        const auto open = [&screen] {
            *gpWParaBak = *gpWPara;
            screen.show();
            screen.WizardParaInit();
            QApplication::processEvents();
        };
        open();
        static_cast<EditBox*>(screen.Control("delay1"))->setValue(35);
        Press(screen, "btnConfirm");
        open();
        Press(screen, "btnToCamera");
        static_cast<EditBox*>(screen.Control("exposure"))->setValue(55);
        Press(screen, "btnConfirm");
        open();
        Press(screen, "btnToAdvance");
        static_cast<Edit*>(screen.Control("groupName"))->setText(QStringLiteral("mould-A12"));
        Press(screen, "btnBackup");
        open();
        Press(screen, "btnToAdvance");
        ok &= Save(Shot(screen), QDir(folder).filePath(Name("advanced-group", display, language)));
        Press(screen, "btnRecord");
        ok &= Save(Shot(screen), QDir(folder).filePath(Name("record-today", display, language)));
        SetDialogAnswerer(previous);
        screen.hide();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dbRecord"));
    *gpWPara = saved;
    return ok;
}

void WriteFixture(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// A panel with two wired interfaces and a wireless one, as its sandbox shows them.
void LayOutNetworkPanel()
{
    WriteFixture(QStringLiteral("sandbox/proc/net/dev"),
                 "Inter-|   Receive\n face |bytes    packets\n    lo:    1000      10\n"
                 "  eth0: 2000      20\n  eth1:       0       0\n wlan0:     500       5\n");
    WriteFixture(QStringLiteral("sandbox/sys/class/net/eth0/address"), "00:11:22:33:44:55\n");
    WriteFixture(QStringLiteral("sandbox/sys/class/net/eth1/address"), "00:11:22:33:44:66\n");
    WriteFixture(QStringLiteral("sandbox/etc/hostname"), "press-07\n");
    WriteFixture(QStringLiteral("sandbox/host-answers/ip"), "default via 192.168.1.1 dev eth0 proto static\n");
    WriteFixture(QStringLiteral("sandbox/host-answers/ping"),
                 "64 bytes from 192.168.1.1: icmp_seq=1 ttl=64 time=0.045 ms\n");
    SetAddressSource([](QList<InterfaceAddress>* out) {
        *out << InterfaceAddress{"eth0", "192.168.1.20", "255.255.255.0"}
             << InterfaceAddress{"wlan0", "10.1.1.5", "255.255.0.0"};
        return true;
    });
}

// The network page with the link on, eth0 chosen for the link, after a connection test.
bool NetworkPage(const QString& folder, QSize display, int lan)
{
    gShowW = display.width();
    gShowH = display.height();
    gLan = lan;
    CreateMessageBoxes();
    CreateChooseBoxAndKeypads();
    const QString back = QDir::currentPath();
    QDir().mkpath(QStringLiteral("network-page"));
    // The page's controls draw their pictures from ./images/ (the ticks of its boxes):
    // the fixture panel sees the program's own.
    if (!QFileInfo::exists(QStringLiteral("network-page/images")))
        QFile::link(QStringLiteral("../images"), QStringLiteral("network-page/images"));
    QDir::setCurrent(QStringLiteral("network-page"));
    LayOutNetworkPanel();
    bool ok = false;
    {
        LinkTiming timing;
        timing.port = 0;
        CNT_Net net(timing);
        gpNet = &net;
        const WizardPara saved = *gpWPara;
        gpWPara->cnt_net_enable = 1;
        std::strcpy(gpWPara->CntNet_UseName, "eth0");
        *gpWParaBak = *gpWPara;
        net.netCardEdit = net.netCard;
        ShotHost host;
        WizardParaWidget screen(nullptr, &host);
        screen.show();
        QApplication::processEvents();
        Press(screen, "btnToNetwork");
        Press(screen, "btnTestConnection");
        const QDeadlineTimer deadline(10000);
        while (screen.testResultText.endsWith(QLatin1Char('*')) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();
        ok = Save(Shot(screen), QDir(folder).filePath(Name("network-test", display, kLanguageNames[lan])));
        screen.hide();
        *gpWPara = saved;
        gpNet = nullptr;
    }
    SetAddressSource({});
    QDir::setCurrent(back);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: settingsshots <folder>\n");
        return 2;
    }
    FillLanStr();
    LoadPixmaps();
    static WizardPara inForce;
    static WizardPara edit;
    // A new panel's settings as its rows load them, with a camera exposure to show.
    inForce.SetUnstoredValues();
    inForce.ApplyLoadRules();
    for (int& exposure : inForce.expose_time)
        exposure = 30;
    gpWPara = &inForce;
    gpWParaBak = &edit;
    // Absolute: the cavity and network pictures are taken from other working folders.
    const QString folder = QDir(args.at(1)).absolutePath();
    QDir().mkpath(folder);
    bool ok = true;
    // Every page, side screen and box in both layouts and the three languages.
    for (const QSize display : {QSize(1920, 1080), QSize(1024, 768)}) {
        for (int lan = 0; lan < 3; ++lan) {
            ok &= Pages(folder, display, lan, true);
            for (int function : {1, 2, 3, 5})
                ok &= Pages(folder, display, lan, true, function);
            ok &= Confirmed(folder, display, lan);
            ok &= TimeBox(folder, display, lan);
            ok &= MultiDetection(folder, display, lan);
            ok &= OtherSideScreens(folder, display, lan);
            ok &= GroupsAndRecord(folder, display, lan);
            ok &= NetworkPage(folder, display, lan);
        }
    }
    return ok ? 0 : 1;
}
