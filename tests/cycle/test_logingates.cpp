// The login gates with the real password box answered by a script: with passwords off
// every gate passes without a box; with them on a logged-in level passes, otherwise the
// box decides; the root gate wants the advanced level; opening the settings lowers an
// advanced login first; the log-out drops the level; the heartbeat lamp's ticks.
#include <QtTest>

#include <QMutex>

#include <cstring>
#include <memory>

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/windowlink.h"
#include "core/wizardpara.h"
#include "cycle/cyclestate.h"
#include "cycle/logingates.h"
#include "support/kitrig.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/passwordbox.h"
#include "uikit/servicecode.h"

namespace {

// The cycle state as the main window's: the password box writes its login level.
struct GateRig {
    KitRig kit;
    WizardPara para;
    WizardPara* savedPara = gpWPara;
    CycleState state;
    LoginGates gates{state, para, [] { ExecDialog(gpPasswordBox); }};

    GateRig()
    {
        gpWPara = &para;
        std::strcpy(para.password, "4321");
        MainWindowLink().loginLevel = &state.loginLevel;
        SetAppClock([] { return QDateTime(QDate(2026, 12, 12), QTime(16, 40)); });
    }
    ~GateRig()
    {
        SetAppClock({});
        ResetMainWindowLink();
        gpWPara = savedPara;
    }
};

// Each box run types the entry (empty: cancel) and confirms.
DialogScript::Action Enter(const QString& entry)
{
    return [entry](QDialog*) {
        if (entry.isEmpty()) {
            QTest::mouseClick(gpPasswordBox->CancelButton(), Qt::LeftButton);
            return 0;
        }
        gpPasswordBox->PasswordEdit()->setText(entry);
        QTest::mouseClick(gpPasswordBox->ConfirmButton(), Qt::LeftButton);
        return 0;
    };
}

}  // namespace

class TestLoginGates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillLanStr(); }
    void checkPassword_data();
    void checkPassword();
    void checkRoot_data();
    void checkRoot();
    void settingsLowerTheLevel_data();
    void settingsLowerTheLevel();
    void logOutDropsTheLevel();
    void heartbeat();
};

void TestLoginGates::checkPassword_data()
{
    QTest::addColumn<bool>("protect");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("entry");  // "code" the service code of the hour
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("boxes");
    QTest::newRow("off: level 2, no box") << false << 0 << "" << 2 << 0;
    QTest::newRow("off, logged in at 1: still 2") << false << 1 << "" << 2 << 0;
    QTest::newRow("on, logged in: its level, no box") << true << 1 << "" << 1 << 0;
    QTest::newRow("on, advanced: 2, no box") << true << 2 << "" << 2 << 0;
    QTest::newRow("on, nobody, right password") << true << 0 << "4321" << 1 << 1;
    QTest::newRow("on, nobody, service code") << true << 0 << "code" << 2 << 1;
    QTest::newRow("on, nobody, wrong password") << true << 0 << "1111" << 0 << 1;
    QTest::newRow("on, nobody, cancelled") << true << 0 << "" << 0 << 1;
}

void TestLoginGates::checkPassword()
{
    QFETCH(bool, protect);
    QFETCH(int, before);
    QFETCH(QString, entry);
    QFETCH(int, result);
    QFETCH(int, boxes);
    GateRig rig;
    rig.para.is_psw_used = protect;
    rig.state.loginLevel = before;
    DialogScript script({Enter(entry == "code" ? ServiceCode(AppNow()) : entry)});
    QCOMPARE(rig.gates.CheckPassword(), result);
    QCOMPARE(script.runs, boxes);
    if (boxes)
        QCOMPARE(rig.state.loginLevel, result);
}

void TestLoginGates::checkRoot_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("boxes");
    QTest::newRow("advanced: no box") << 2 << "" << true << 0;
    QTest::newRow("primary asks: the password gives 1 only") << 1 << "4321" << false << 1;
    QTest::newRow("primary asks: the service code") << 1 << "code" << true << 1;
    QTest::newRow("nobody, cancelled") << 0 << "" << false << 1;
}

void TestLoginGates::checkRoot()
{
    QFETCH(int, before);
    QFETCH(QString, entry);
    QFETCH(bool, result);
    QFETCH(int, boxes);
    GateRig rig;
    rig.para.is_psw_used = 1;
    rig.state.loginLevel = before;
    DialogScript script({Enter(entry == "code" ? ServiceCode(AppNow()) : entry)});
    QCOMPARE(rig.gates.CheckRoot(), result);
    QCOMPARE(script.runs, boxes);
}

void TestLoginGates::settingsLowerTheLevel_data()
{
    QTest::addColumn<bool>("protect");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("advanced, passwords on -> primary") << true << 2 << 1;
    QTest::newRow("advanced, passwords off -> nobody") << false << 2 << 0;
    QTest::newRow("primary stays") << true << 1 << 1;
    QTest::newRow("nobody stays") << true << 0 << 0;
}

void TestLoginGates::settingsLowerTheLevel()
{
    QFETCH(bool, protect);
    QFETCH(int, before);
    QFETCH(int, after);
    GateRig rig;
    rig.para.is_psw_used = protect;
    rig.state.loginLevel = before;
    rig.gates.LowerForSettings();
    QCOMPARE(rig.state.loginLevel, after);
    // Logged in at 2 before, the root pages of the settings now ask again.
    if (protect && before == 2) {
        DialogScript script({Enter("")});
        QVERIFY(!rig.gates.CheckRoot());
        QCOMPARE(script.runs, 1);
    }
}

void TestLoginGates::logOutDropsTheLevel()
{
    GateRig rig;
    rig.para.is_psw_used = 1;
    rig.state.loginLevel = 2;
    rig.gates.LogOut();
    QCOMPARE(rig.state.loginLevel, 0);
    // The next protected action asks for the password again.
    DialogScript script({Enter("4321")});
    QCOMPARE(rig.gates.CheckPassword(), 1);
    QCOMPARE(script.runs, 1);
}

void TestLoginGates::heartbeat()
{
    bool phase = true;
    // Running: off, on, off ...; stopped: on every tick; running again starts with off.
    QCOMPARE(HeartbeatLed(1, phase), false);
    QCOMPARE(HeartbeatLed(1, phase), true);
    QCOMPARE(HeartbeatLed(1, phase), false);
    QCOMPARE(HeartbeatLed(3, phase), true);
    QCOMPARE(HeartbeatLed(3, phase), true);
    QCOMPARE(HeartbeatLed(2, phase), false);
}

QTEST_MAIN(TestLoginGates)
#include "test_logingates.moc"
