/*
 * Builds the main window over simulated cameras and undoes its global effects afterwards. The
 * constructor first creates what must exist once per process, then the simulated cameras, the
 * stored settings and the hooks, and only then the window, which meets all of them as it starts.
 * The hooks write into the rig's own lists. The destructor deletes the window while cameras, hooks
 * and answerer are still in place, then clears them and restores the globals.
 */
#include "support/camerarig.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>

#include "camera/cameraglobals.h"
#include "camera/cameraprobe.h"
#include "camera/cammerwidget.h"
#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/ioport.h"
#include "core/logmanager.h"
#include "core/wizardpara.h"
#include "core/wizardpararows.h"
#include "core/cycleglobals.h"
#include "cycle/darorodava.h"
#include "vision/imageglobals.h"
#include "uikit/dialoganswer.h"
#include "vision/judgingseams.h"

namespace {

// Creates only what is still null, and nothing here deletes it, so every later rig in the process
// shares the same mutexes and message log.
void ProcessWideOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!pMutexIO)
        pMutexIO = new QMutex;
    if (!pMutexSaveFail)
        pMutexSaveFail = new QMutex;
    for (auto& m : pMutex) {
        if (!m)
            m = new QMutex;
    }
    FillLanStr();
    // One message log for the whole process, so no window owns it.
    if (!LogManager::instance())
        new LogManager(nullptr);
}

// Loads the stored settings, lets change edit them and saves them back. Loading needs both
// databases, while the save is given PARAM.db alone. If either does not open, change is not called
// and nothing is stored.
void ChangeSettings(const QString& folder, const std::function<void(WizardPara&)>& change)
{
    const QString name = QStringLiteral("camerarig-settings");
    {
        QSqlDatabase param = QSqlDatabase::addDatabase("QSQLITE", name);
        param.setDatabaseName(folder + "/PARAM.db");
        QSqlDatabase serial = QSqlDatabase::addDatabase("QSQLITE", name + "-sn");
        serial.setDatabaseName(folder + "/SN.db");
        if (param.open() && serial.open()) {
            WizardPara para;
            LoadParamRows(para, param, serial);
            change(para);
            SaveParamRows(para, param);
        }
        param.close();
        serial.close();
    }
    // The QSqlDatabase handles must be out of scope by now, as Qt warns that a connection is still
    // in use when it is removed with a handle alive.
    QSqlDatabase::removeDatabase(name);
    QSqlDatabase::removeDatabase(name + "-sn");
}

}  // namespace

CameraRig::CameraRig(const std::vector<SimCameras::Camera>& cameras, const std::function<void(WizardPara&)>& settings,
                     int fps, const std::function<void(const QString& dir)>& prepare)
    : savedInts{gImageW, gImageH, gImageLen, gColorLen, gisColor, gShowW, gShowH}, savedScale{gShowAW, gShowAH}
{
    qunsetenv("MOULD_PANEL");
    ProcessWideOnce();
    sim = std::make_unique<SimCameras>(cameras, fps);
    // The stored settings are edited before the window exists, because it loads them while it is
    // built.
    if (settings)
        ChangeSettings(dir.path(), settings);
    JudgingSeams::SetRecordHook([this](const QString& text) { records << text; });
    CameraLossSeams::SetBoxHook([this](CameraLossSeams::Box box, bool shown, const QString& text) {
        boxes << BoxEvent{box, shown, text};
    });
    ProbeSeams::SetWaitHook([](int) {});
    // Image flags and serials left by an earlier rig in the same process must not reach the new
    // window.
    for (bool& f : isImageFill)
        f = false;
    for (auto& serial : gSerialNB)
        qstrncpy(serial, "0", sizeof(serial));
    // The start-up's questions (camera count, no camera opened) are answered no.
    previousAnswerer = SetDialogAnswerer([](QDialog*) { return 0; });
    // Runs last before the window, so it sees the folder with the settings already changed.
    if (prepare)
        prepare(dir.path());
    window = new DaRoRodava(nullptr);
}

CameraRig::~CameraRig()
{
    // This comes first: the slots still use the simulated cameras, which are freed at the very
    // end, and a question asked while closing still gets its automatic answer.
    delete window;  // the slots stop and close their cameras
    SetDialogAnswerer(previousAnswerer);
    gpWin = nullptr;
    delete gpControlIO;
    gpControlIO = nullptr;
    // The port is opened once per process, under this rig's working directory: the
    // next rig's window opens its own, and starts with a link not yet lost.
    delete gpCom;
    gpCom = nullptr;
    gisLostCom = 0;
    JudgingSeams::SetRecordHook({});
    CameraLossSeams::SetBoxHook({});
    ProbeSeams::SetWaitHook({});
    numCamera = 0;
    gCameraID = 0;
    gFindCamera = 4;
    gisLost = 0;
    gLost = 0;
    // The indexes follow the order of the constructor's initialiser list; a value added there must
    // be added here at the same place.
    gImageW = savedInts[0];
    gImageH = savedInts[1];
    gImageLen = savedInts[2];
    gColorLen = savedInts[3];
    gisColor = savedInts[4];
    gShowW = savedInts[5];
    gShowH = savedInts[6];
    gShowAW = savedScale[0];
    gShowAH = savedScale[1];
    sim.reset();
}

int CameraRig::PublishedOutputs() const
{
    // Publishing may happen on another thread, so the word is read under its mutex. The caller
    // must not hold that mutex already, since a default QMutex locked twice by one thread
    // deadlocks.
    QMutexLocker lock(pMutexIO);
    return gDataOut;
}

void WriteExposureTwice(CammerWidget* w, int ae, int wdr)
{
    // Exposure is stored in tenths of a millisecond: 25 is 2.5 ms and 80 is 8 ms. With wdr 1, the
    // wide range setting goes from 0 to 1. gpWPara keeps the second set of values afterwards.
    gpWPara->enable_auto_exposure = 0;
    gpWPara->enable_auto_wdr = 1 - wdr;
    gpWPara->expose_time[0] = 25;
    w->SetExposeTime();
    gpWPara->enable_auto_exposure = ae;
    gpWPara->enable_auto_wdr = wdr;
    gpWPara->expose_time[0] = 80;
    w->SetExposeTime();
}
