// The program's boxes answered through the dialog-answer seam: nothing waits on exec().

#include "core/appclock.h"
#include "core/controlport.h"
#include "core/globals.h"
#include "core/iolinkglobals.h"
#include "core/paneldevice.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "support/kitrig.h"
#include "support/workdir.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/editdatetime.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/namedboxes.h"
#include "uikit/numberinput.h"
#include "uikit/passwordbox.h"
#include "uikit/servicecode.h"

#include <QMutex>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Lets one expression serve as a whole script step. The tests pass an answer that differs from the
// button's own result where it matters: Yes is pressed with 0 and ExecDialog must still return 1,
// so the button and not the script has decided.
int Press(ColorButton* button, int answer)
{
    QTest::mouseClick(button, Qt::LeftButton);
    return answer;
}

// Types on the numeric keypad into the password field and confirms on the keypad.
int TypePassword(const QString& digits)
{
    // A tap gives the focus only in the active window, as on the panel.
    if (!QTest::qWaitForWindowActive(gpPasswordBox))
        qWarning("password box not active");
    // The click makes the password field the keypad's target; the digits and the confirmation then
    // go through the keypad, not through the box's own Confirm button.
    QTest::mouseClick(gpPasswordBox->PasswordEdit(), Qt::LeftButton);
    for (const QChar d : digits)
        QTest::mouseClick(gpNumPad->DigitKey(d.digitValue()), Qt::LeftButton);
    QTest::mouseClick(gpNumPad->ConfirmKey(), Qt::LeftButton);
    return 0;
}

// Gives a test its own settings to change. saved is initialised from gpWPara before the
// constructor body redirects it, and the destructor body points it back before para frees the
// object, so the global never refers to freed settings.
struct SettingsGuard {
    WizardPara* saved = gpWPara;
    std::unique_ptr<WizardPara> para = std::make_unique<WizardPara>();
    SettingsGuard() { gpWPara = para.get(); }
    ~SettingsGuard() { gpWPara = saved; }
};

// Holds the program's clock at one instant, copied into the function. A test and the box it drives
// then see the same hour, even if the real hour changes in between. The empty function takes the
// fixed clock away again.
struct ClockGuard {
    explicit ClockGuard(QDateTime at) { SetAppClock([at] { return at; }); }
    ~ClockGuard() { SetAppClock({}); }
};

}  // namespace

class TestBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void chooseBoxAnswers();
    void passwordLevels_data();
    void passwordLevels();
    void passwordHints();
    void messageBoxWakesTheScreen();
    void lostLinkBoxStaysWhileTheLinkIsLost();
    void lostCameraShutDown_data();
    void lostCameraShutDown();
    void continuousNgRelease_data();
    void continuousNgRelease();
    void clockSet_data();
    void clockSet();
    void serviceCodeFollowsTheHour();
};

// Qt Test runs this before all the tests. The mutex is a global pointer, made here only when
// nothing has made it yet.
void TestBoxes::initTestCase()
{
    if (!pMutexIO)
        pMutexIO = new QMutex;
}

void TestBoxes::chooseBoxAnswers()
{
    KitRig rig;
    gpChooseBox->setText(QStringLiteral("Clear?"));
    {
        // One step per showing, used in order: the first ExecDialog gets Yes, the second No.
        DialogScript script({[](QDialog*) { return Press(gpChooseBox->YesButton(), 0); },
                             [](QDialog*) { return Press(gpChooseBox->NoButton(), 1); }});
        QCOMPARE(ExecDialog(gpChooseBox), 1);
        QCOMPARE(ExecDialog(gpChooseBox), 0);
        // The text was set once and must still be there at the second showing.
        QCOMPARE(script.texts, (QStringList{"Clear?", "Clear?"}));
    }
    QVERIFY(!gpChooseBox->isVisible());
}

// Level 0 is no access, 1 comes from the settings password, 2 from the fixed code or, in protected
// mode, the code of the hour. A refusal leaves the box open, and "closed" is false for it.
void TestBoxes::passwordLevels_data()
{
    QTest::addColumn<int>("protectedMode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("entry");  // "code" for the code of the hour
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("closed");
    QTest::newRow("fixed code, unprotected") << 0 << "123" << "2716" << 0 << 2 << true;
    QTest::newRow("settings password") << 0 << "123" << "123" << 0 << 1 << true;
    // Starts at 1 so that the drop to 0 can be seen; the protected row below starts at 2 for the
    // same reason.
    QTest::newRow("wrong entry drops the level") << 0 << "123" << "999" << 1 << 0 << false;
    QTest::newRow("fixed code refused when protected") << 1 << "123" << "2716" << 2 << 0 << false;
    // An entry that equals the settings password counts as that password, so it gives level 1 and
    // not the 2 the fixed code earns in unprotected mode.
    QTest::newRow("fixed code as the settings password") << 1 << "2716" << "2716" << 0 << 1 << true;
    QTest::newRow("code of the hour when protected") << 1 << "123" << "code" << 0 << 2 << true;
    // The level is 0 before and after, so only the box staying open shows the refusal.
    QTest::newRow("code of the hour unprotected is wrong") << 0 << "123" << "code" << 0 << 0 << false;
    QTest::newRow("empty entry, empty password") << 0 << "" << "" << 0 << 1 << true;
}

void TestBoxes::passwordLevels()
{
    QFETCH(int, protectedMode);
    QFETCH(QString, password);
    QFETCH(QString, entry);
    QFETCH(int, before);
    QFETCH(int, level);
    QFETCH(bool, closed);
    KitRig rig;
    SettingsGuard settings;
    ClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(14, 5)));
    gpWPara->is_psw_used = protectedMode;
    std::strcpy(gpWPara->password, password.toUtf8().constData());
    KitWindow::SetLoginLevel(before);
    // Worked out from the same fixed clock the box reads, so the two codes agree.
    const QString typed = entry == "code" ? ServiceCode(AppNow()) : entry;

    bool closedByEntry = false;
    DialogScript script({[&](QDialog* box) {
        // With nothing to type the keypad is never opened, and the box's own Confirm button is
        // used.
        if (typed.isEmpty())
            Press(gpPasswordBox->ConfirmButton(), 0);
        else
            TypePassword(typed);
        // Read before Cancel is pressed, because Cancel closes a box that the entry left open and
        // the difference would be lost.
        closedByEntry = !box->isVisible();
        return Press(gpPasswordBox->CancelButton(), 0);
    }});
    ExecDialog(gpPasswordBox);
    // In the refused rows this also shows that Cancel does not bring the earlier level back.
    QCOMPARE(KitWindow::LoginLevel(), level);
    QCOMPARE(closedByEntry, closed);
    // However the box was left, the keypad must be gone and no field may remain the current one.
    QVERIFY(!gpNumPad->isVisible());
    QVERIFY(!KitWindow::CurEdit());
}

void TestBoxes::passwordHints()
{
    KitRig rig;
    SettingsGuard settings;
    std::strcpy(gpWPara->password, "123");
    // A level above 0, so that the refusal's drop can be checked after Cancel.
    KitWindow::SetLoginLevel(1);
    DialogScript script({[](QDialog*) {
        Edit* field = gpPasswordBox->PasswordEdit();
        TypePassword(QStringLiteral("55"));
        // Refused: the field is empty and says so, until the next text is typed and erased.
        const QString afterRefusal = field->placeholderText();
        // The hint goes through three states: the refusal text, nothing once the 4 is typed, and
        // the normal hint after it is erased.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::mouseClick(gpNumPad->DigitKey(4), Qt::LeftButton);
        const QString whileTyping = field->placeholderText();
        QTest::mouseClick(gpNumPad->BackspaceKey(), Qt::LeftButton);
        const QString afterErasing = field->placeholderText();
        if (afterRefusal != QStringLiteral("The password is wrong") || !whileTyping.isEmpty() ||
            afterErasing != QStringLiteral("Password:"))
            qWarning() << afterRefusal << whileTyping << afterErasing;
        // The Qt Test macros return without a value and cannot be used in a function that returns
        // int, so the check is folded into the result. Good hints press Cancel, and ExecDialog
        // gives 0; wrong ones skip Cancel, and the 9 makes the comparison fail.
        return (afterRefusal == QStringLiteral("The password is wrong") && whileTyping.isEmpty() &&
                afterErasing == QStringLiteral("Password:"))
                   ? Press(gpPasswordBox->CancelButton(), 7)
                   : 9;
    }});
    // Cancel after the refusal: the level stays as the refusal left it.
    QCOMPARE(ExecDialog(gpPasswordBox), 0);
    QCOMPARE(KitWindow::LoginLevel(), 0);
    // Every showing starts empty with the "Password:" hint.
    gpPasswordBox->PasswordEdit()->setText(QStringLiteral("99"));
    // Shown directly, without ExecDialog: clearing the left-over text belongs to the showing
    // itself.
    gpPasswordBox->show();
    QVERIFY(gpPasswordBox->PasswordEdit()->text().isEmpty());
    QCOMPARE(gpPasswordBox->PasswordEdit()->placeholderText(), QStringLiteral("Password:"));
    gpPasswordBox->hide();
}

void TestBoxes::messageBoxWakesTheScreen()
{
    KitRig rig;
    SettingsGuard settings;
    QList<unsigned long> requests;
    // Collects the panel requests in a list instead of passing them on, and keeps the earlier sink
    // to put back.
    const PanelRequestSink saved = SetPanelRequestSink([&](unsigned long r) { requests << r; });
    DialogScript script({[](QDialog*) { return Press(gpChooseBox->YesButton(), 0); },
                         [](QDialog*) { return Press(gpWarnBox->ConfirmButton(), 0); }});
    ScreenOffFlag() = 1;
    ExecDialog(gpChooseBox);
    QCOMPARE(ScreenOffFlag(), 1);  // a question leaves a dark screen dark
    ExecDialog(gpWarnBox);
    QCOMPARE(ScreenOffFlag(), 0);
    // One request in all: the warning box sent it, and the question before it sent none.
    QCOMPARE(requests, QList<unsigned long>{kLcdOnRequest});
    SetPanelRequestSink(saved);
}

void TestBoxes::lostLinkBoxStaysWhileTheLinkIsLost()
{
    KitRig rig;
    gpLostComWarnBox->setText(QStringLiteral("IO com disconnect"));
    // 1 stands for a lost link. While it is set, Confirm must not get rid of the box.
    gisLostCom.store(1);
    gpLostComWarnBox->show();
    QTest::mouseClick(gpLostComWarnBox->ConfirmButton(), Qt::LeftButton);
    // Waits with the event loop running, so a box that closes on Confirm and comes back shortly
    // after passes too.
    QTRY_VERIFY(gpLostComWarnBox->isVisible());
    QVERIFY(gpLostComWarnBox->ConfirmButton()->isVisible());
    QCOMPARE(gpLostComWarnBox->text(), QStringLiteral("IO com disconnect"));
    // The flag has to change before Confirm is pressed, since it decides whether the box may go.
    gisLostCom.store(0);
    gpLostComWarnBox->setText(QStringLiteral("IO com reconnect"));
    QTest::mouseClick(gpLostComWarnBox->ConfirmButton(), Qt::LeftButton);
    // Gives a queued showing the chance to run, so that the box is checked after it could have
    // come back.
    QCoreApplication::processEvents();
    QVERIFY(!gpLostComWarnBox->isVisible());
}

void TestBoxes::lostCameraShutDown_data()
{
    QTest::addColumn<bool>("lost");
    QTest::newRow("camera still lost: power off") << true;
    QTest::newRow("cameras back: only closes") << false;
}

void TestBoxes::lostCameraShutDown()
{
    QFETCH(bool, lost);
    WorkDir dir(false);
    // Without this variable the power-off is expected only as a "not-run" line in the log under
    // the working directory.
    qunsetenv("MOULD_PANEL");
    KitRig rig;
    rig.cameraLost = lost;
    DialogScript script({[](QDialog*) { return Press(gpLostCameraWarnBox->ConfirmButton(), 9); }});
    // The result is 1 in both rows, not the 9 of the script; only the side effects below tell a
    // lost camera from a recovered one.
    QCOMPARE(ExecDialog(gpLostCameraWarnBox), 1);
    QCOMPARE(rig.flushes, lost ? 1 : 0);
    QCOMPARE(rig.records, lost ? QStringList{QStringLiteral("因丢失相机手动关闭电源")} : QStringList{});
    QCOMPARE(dir.readText(QStringLiteral("sandbox/host-commands.log")).contains(QStringLiteral("not-run init 0")),
             lost);
}

// The test switches outputs 0 and 2 on, so the word starts at 1 + 4 = 0x005. Clearing only the
// alarm, bit 2, leaves 0x001; clearing both leaves 0x000. The count starts at 4 and is either kept
// or set to 0.
void TestBoxes::continuousNgRelease_data()
{
    QTest::addColumn<int>("displayState");
    QTest::addColumn<int>("preCut");
    QTest::addColumn<int>("word");   // published output word after the box closed
    QTest::addColumn<int>("count");  // consecutive NG count after
    QTest::newRow("alarm display: untouched") << 2 << 1 << 0x005 << 4;
    QTest::newRow("stop setting on: both off") << 0 << 1 << 0x000 << 0;
    QTest::newRow("no stop setting: only the alarm off") << 0 << 0 << 0x001 << 0;
}

void TestBoxes::continuousNgRelease()
{
    QFETCH(int, displayState);
    QFETCH(int, preCut);
    QFETCH(int, word);
    QFETCH(int, count);
    KitRig rig;
    SettingsGuard settings;
    ControlPort port(nullptr);
    ControlPort* savedPort = gpControlIO;
    gpControlIO = &port;
    gpWPara->pre_cut_time = preCut;
    // The other two settings stay at 0 in all rows, so pre_cut_time alone decides whether output 0
    // is switched off.
    gpWPara->enable_cut_mold_alarm = 0;
    gpWPara->enable_mold_not_alarm = 0;
    port.IOSetOut(0, 1);
    port.IOSetOut(2, 1);
    // Publishes the two outputs set above, so that gDataOut holds 0x005 before the box opens.
    port.IOFlashOut();
    gContinuousNg[0] = 4;
    rig.displayState = displayState;
    DialogScript script({[](QDialog*) { return Press(gContinuousNgWarnBox->ConfirmButton(), 0); }});
    ExecDialog(gContinuousNgWarnBox);
    // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and port is
    // destroyed with it.
    gpControlIO = savedPort;
    // The mask compares the lowest nine bits and ignores the rest of the word.
    QCOMPARE(gDataOut & 0x1FF, word);
    QCOMPARE(gContinuousNg[0], count);
    gContinuousNg[0] = 0;
}

void TestBoxes::clockSet_data()
{
    QTest::addColumn<int>("dateCode");
    QTest::addColumn<int>("hwCode");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("set");
    const QString date = QStringLiteral("date -s 2027-01-02 03:04:05");
    const QString hw = QStringLiteral("hwclock --systohc");
    QTest::newRow("both set") << 0 << 0 << QStringList{date, hw} << true;
    QTest::newRow("date refused: the hardware clock is left alone") << 1 << 0 << QStringList{date} << false;
    QTest::newRow("date could not start") << -1 << 0 << QStringList{date} << false;
    QTest::newRow("hardware clock refused") << 0 << 1 << QStringList{date, hw} << false;
}

void TestBoxes::clockSet()
{
    QFETCH(int, dateCode);
    QFETCH(int, hwCode);
    QFETCH(QStringList, commands);
    QFETCH(bool, set);
    KitRig rig;
    QStringList ran;
    // Replaces the running of programs, so the machine's clock is not touched. Each call is noted
    // as one line joined with spaces, which does not show where one argument ends and the next
    // begins.
    const auto saved = EditDateTime::SetClockCommand([&](const QString& program, const QStringList& args) {
        ran << (QStringList{program} + args).join(' ');
        return program == QLatin1String("date") ? dateCode : hwCode;
    });
    ModifyTimeWidget dialog(nullptr);
    dialog.dateTimeEdit->setDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    DialogScript script({[](QDialog*) { return Press(gpWarnBox->ConfirmButton(), 0); }});
    QCOMPARE(dialog.dateTimeEdit->setSysDateTime(), set);
    EditDateTime::SetClockCommand(saved);
    QCOMPARE(ran, commands);
    // The warning box appears only on failure, once, whichever of the two commands was refused.
    QCOMPARE(script.runs, set ? 0 : 1);
    if (!set) {
        QCOMPARE(script.texts, QStringList{QStringLiteral("Setting the system time failed, please try again!")});
        // The record names the time that was asked for, so a failed attempt can be traced.
        QCOMPARE(rig.records, QStringList{QStringLiteral("Setting the system time failed: 2027-01-02 03:04:05")});
    }
}

void TestBoxes::serviceCodeFollowsTheHour()
{
    const QDateTime at(QDate(2026, 12, 12), QTime(14, 0));
    const QString code = ServiceCode(at);
    QCOMPARE(code.size(), 10);
    QVERIFY(code.toLongLong() >= 0);
    // 59 minutes and 59 seconds after 14:00 is 14:59:59, the last second of the same hour; one
    // second more, below, must give another code.
    QCOMPARE(ServiceCode(at.addSecs(59 * 60 + 59)), code);
    QVERIFY(ServiceCode(at.addSecs(3600)) != code);
    QVERIFY(ServiceCode(at.addDays(1)) != code);
    // "26121214" with 2716: 4,4,4,1,7,4,8,7; (7 x 39 + 27) mod 100 = 0
    QCOMPARE(code, QStringLiteral("4441748700"));
}

QTEST_MAIN(TestBoxes)
#include "test_boxes.moc"
