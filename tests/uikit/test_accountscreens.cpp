// The account page and its dialogs driven by mouse events on three screen sizes.

#include "support/accountdialogsrig.h"
#include "support/kitrig.h"
#include "support/workdir.h"
#include "uikit/accountdialogs.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/drawuserwidget.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/numberinput.h"
#include "uikit/usermanager.h"
#include "vision/imageglobals.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// The page on a screen of its own, a fresh store and the five dialogs.
struct AccountRig {
    // Members are built in this order and destroyed in reverse, so the working directory exists
    // before the kit, the screen and the page and outlasts them all.
    WorkDir dir{false};
    KitRig kit;
    QWidget screen;
    // A child of screen, which deletes it; the rig must not.
    DrawUserWidget* page;
    int savedDelay;
    // SetCloseDelay hands back the delay it replaces. With 0, a successful dialog closes as soon
    // as the event loop runs, and the destructor puts the old delay back for later tests.
    AccountRig(int w, int h) : kit(w, h), savedDelay(AccountDialog::SetCloseDelay(0))
    {
        // The manager is a static that outlives a test function. Deleting it and clearing the
        // pointer keeps one test's login and users out of the next; on the first run the pointer
        // may be null, which delete accepts.
        delete UserManager::instance;
        UserManager::instance = nullptr;
        CreateAccountDialogs();
        screen.resize(gShowW, gShowH);
        page = new DrawUserWidget(&screen);
        // A child hidden explicitly stays hidden when its parent is shown, so the page appears
        // only once a test calls Reset(false).
        page->hide();
        screen.show();
    }
    ~AccountRig()
    {
        // The destructor body runs before the members go, so the dialogs are dropped while the kit
        // and the screen still exist.
        DropAccountDialogs();
        AccountDialog::SetCloseDelay(savedDelay);
    }
    QStringList Visible() const
    {
        QStringList out;
        // The texts come out in the order of this list, not of the layout, and the expected lists
        // in the tests follow it. A hidden page yields an empty list, since isVisible() also
        // depends on the parents.
        for (ColorButton* b : {page->addButton, page->modifyButton, page->deleteButton, page->loginButton,
                               page->allocateButton, page->returnButton})
            if (b->isVisible())
                out << b->text();
        return out;
    }
};

// Types digits into a field of the active dialog on the numeric keypad.
void Type(QDialog* box, Edit* field, const QString& digits)
{
    // A window that never becomes active only warns here; the typing goes on and the test fails
    // later at its own check.
    if (!QTest::qWaitForWindowActive(box))
        qWarning("dialog not active");
    // The click gives the field the focus, so that the keypad writes into it. The text may hold
    // digits only, because digitValue() is -1 for other characters.
    QTest::mouseClick(field, Qt::LeftButton);
    for (const QChar d : digits)
        QTest::mouseClick(gpNumPad->DigitKey(d.digitValue()), Qt::LeftButton);
}

// Presses Confirm and waits for the dialog to close (success) or not (refusal); 1 when closed.
int Confirm(AccountDialog* box)
{
    QTest::mousePress(box->ConfirmButton(), Qt::LeftButton);
    QTest::mouseRelease(box->ConfirmButton(), Qt::LeftButton);
    // A refusal is visible at once, so it returns without waiting. 1 therefore means that the box
    // was still open without an error after the release and then closed during the wait below,
    // which runs the event loop up to 1000 times for the close timer.
    if (box->ShowsError() || !box->isVisible())
        return 0;
    // A success stays on show until the close timer.
    for (int i = 0; i < 1000 && box->isVisible(); ++i)
        QTest::qWait(1);
    return box->isVisible() ? 0 : 1;
}

// Answers the switch-account dialog from within a script step. A name that is not listed returns 0
// with nothing typed, and the caller notices because the logged-in user has not changed.
int LogIn(const QString& name, const QString& password)
{
    const int index = changeuserdlg->userBox->findText(name);
    if (index < 0)
        return 0;
    changeuserdlg->userBox->setCurrentIndex(index);
    Type(changeuserdlg, changeuserdlg->passwordEdit, password);
    return Confirm(changeuserdlg);
}

// Keeps the order of the list, so a comparison checks the sequence as well as the names.
QStringList Items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}  // namespace

// Each test builds its own AccountRig and thus starts with a new manager and new dialogs; no test
// relies on what another one stored.
class TestAccountScreens : public QObject {
    Q_OBJECT
private slots:
    void endToEnd_data();
    void endToEnd();
    void addDialogChecksInOrder();
    void failedWriteIsShown();
    void permissionsShowWhatIsStored();
};

void TestAccountScreens::endToEnd_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// One continuous story: every block needs the login and the accounts left by the one before. The
// administrator adds 501, 501 logs in and finds nobody to delete, the administrator returns and
// deletes 501, then the page is left. Blocks cannot be reordered on their own.
void TestAccountScreens::endToEnd()
{
    QFETCH(QSize, screen);
    AccountRig rig(screen.width(), screen.height());
    QVERIFY(QTest::qWaitForWindowExposed(&rig.screen));
    rig.page->Reset(false);
    QVERIFY(rig.page->isVisible());

    // The whole column is on the screen.
    const QRect onScreen(QPoint(0, 0), screen);
    // findChildren() descends through all levels and includes hidden buttons, so a button that
    // only some users see must fit on the screen too. mapTo() turns the widget's corner into
    // screen coordinates.
    for (QWidget* w : rig.page->findChildren<QWidget*>()) {
        const QRect r(w->mapTo(&rig.screen, QPoint(0, 0)), w->size());
        QVERIFY2(onScreen.contains(r), qPrintable(w->metaObject()->className()));
    }
    // Only the largest screen has an exact position to meet; on the others it is enough that
    // everything fits.
    if (screen.width() == 1920)
        QCOMPARE(rig.page->pos(), QPoint(1675, 250));

    // Nobody logged in: the label, Login and Return.
    QCOMPARE(rig.page->userLabel->text(), QStringLiteral("User  [ ]"));
    QCOMPARE(rig.Visible(), (QStringList{"Login", "Return"}));

    // Log in as the administrator: the list never holds the logged-out row.
    {
        // The script must be in place before the click, since the click runs the dialog and the
        // checks follow straight after it. If the list is not just "admin", the step logs nobody
        // in and the user type check below fails.
        DialogScript script({[](QDialog*) {
            if (Items(changeuserdlg->userBox) != QStringList{"admin"})
                return 0;
            return LogIn(QStringLiteral("admin"), QStringLiteral("2716"));
        }});
        QTest::mouseClick(rig.page->loginButton, Qt::LeftButton);
    }
    QCOMPARE(UserManager::Instance()->getUserType(), 1);
    QCOMPARE(rig.Visible(),
             (QStringList{"Add account", "Modify password", "Delete account", "Switch account", "Assign authority",
                          "Return"}));

    // Add a technician "501" with password 11.
    {
        DialogScript script({[](QDialog* box) {
            adduserdlg->technicianRadio->setChecked(true);
            Type(box, adduserdlg->nameEdit, QStringLiteral("501"));
            Type(box, adduserdlg->passwordEdit, QStringLiteral("11"));
            Type(box, adduserdlg->againEdit, QStringLiteral("11"));
            return Confirm(adduserdlg);
        }});
        QTest::mouseClick(rig.page->addButton, Qt::LeftButton);
        // Exactly one dialog ran: a failed write would have brought up a message box as a second
        // one.
        QCOMPARE(script.runs, 1);
    }
    // The dialog object lives on after closing, so its last message can still be read.
    QCOMPARE(adduserdlg->MessageLabel()->text(), QStringLiteral("Account added successfully!"));

    // Switch to it: a technician gets no Assign authority and sees only operators to delete.
    {
        DialogScript script({[](QDialog*) { return LogIn(QStringLiteral("501"), QStringLiteral("11")); }});
        QTest::mouseClick(rig.page->loginButton, Qt::LeftButton);
    }
    QCOMPARE(rig.page->userLabel->text(), QStringLiteral("User  [501]"));
    {
        // Whole, in the label's one line.
        const QLabel* label = rig.page->userLabel;
        // The bounding rectangle is worked out for centred text without clipping, so a text too
        // wide or too high sticks out of the room and contains() is false.
        const QRect room = label->contentsRect();
        const QRect text = label->fontMetrics().boundingRect(room, Qt::AlignCenter, label->text());
        QVERIFY2(room.contains(text), qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                                                     .arg(text.width()).arg(text.height())
                                                     .arg(room.width()).arg(room.height())));
    }
    QCOMPARE(rig.Visible(),
             (QStringList{"Add account", "Modify password", "Delete account", "Switch account", "Return"}));
    {
        // The placeholder tells an empty list from a dialog that never opened: without a run,
        // listed would still be "not run".
        QStringList listed{"not run"};
        DialogScript script({[&](QDialog*) {
            listed = Items(deleteuserdlg->userBox);
            return 0;
        }});
        QTest::mouseClick(rig.page->deleteButton, Qt::LeftButton);
        // Besides the administrator only the technician 501 exists, so there is no operator to
        // offer.
        QCOMPARE(listed, QStringList{});
    }

    // Back to the administrator, who deletes the technician.
    {
        DialogScript script({[](QDialog*) { return LogIn(QStringLiteral("admin"), QStringLiteral("2716")); }});
        QTest::mouseClick(rig.page->loginButton, Qt::LeftButton);
    }
    {
        DialogScript script({[](QDialog*) {
            deleteuserdlg->userBox->setCurrentIndex(deleteuserdlg->userBox->findText(QStringLiteral("501")));
            return Confirm(deleteuserdlg);
        }});
        QTest::mouseClick(rig.page->deleteButton, Qt::LeftButton);
    }
    // The manager's own list includes the "LogOut" row that the dialogs leave out, so two names
    // remain once 501 is gone.
    QVector<QString> names;
    QVector<UserType> types;
    UserManager::Instance()->getAllUsersName(names, types);
    QCOMPARE(names, (QVector<QString>{"admin", "LogOut"}));

    // The auto-logout refreshes an open page; Return hides it for good.
    bool left = false;
    // The setter returns the hook it replaces. The new one refers to the local variable left, so
    // it must not stay installed after this function.
    const auto saved = DrawUserWidget::SetLeaveHook([&] { left = true; });
    UserManager::Instance()->LogOut();
    rig.page->Reset(true);
    QCOMPARE(rig.Visible(), (QStringList{"Login", "Return"}));
    QTest::mouseClick(rig.page->returnButton, Qt::LeftButton);
    QVERIFY(left);
    QVERIFY(!rig.page->isVisible());
    // Reset(true) refreshes a page that is open, as checked above, but must not bring back one
    // that was left; Reset(false) is the call that shows it.
    rig.page->Reset(true);
    QVERIFY(!rig.page->isVisible());
    DrawUserWidget::SetLeaveHook(saved);
}

// The dialog stays open through four presses of Confirm, and each step fills one more field, so
// each message shows which check comes next.
void TestAccountScreens::addDialogChecksInOrder()
{
    AccountRig rig(1280, 1024);
    QString text;
    QVERIFY(UserManager::Instance()->changeUser(QStringLiteral("admin"), QStringLiteral("2716"), text));
    QStringList seen;
    DialogScript script({[&](QDialog* box) {
        // A null field presses Confirm without typing anything. The suffix records in the same
        // string whether the message was shown as an error.
        auto step = [&](Edit* field, const QString& digits) {
            if (field)
                Type(box, field, digits);
            QTest::mousePress(adduserdlg->ConfirmButton(), Qt::LeftButton);
            QTest::mouseRelease(adduserdlg->ConfirmButton(), Qt::LeftButton);
            seen << adduserdlg->MessageLabel()->text() + (adduserdlg->ShowsError() ? " (red)" : "");
        };
        // All empty asks for the name; with name 7 it asks for the password; with password 1 for
        // the repetition; with 2 as the repetition the two differ.
        step(nullptr, QString());
        step(adduserdlg->nameEdit, QStringLiteral("7"));
        step(adduserdlg->passwordEdit, QStringLiteral("1"));
        step(adduserdlg->againEdit, QStringLiteral("2"));
        return 0;
    }});
    adduserdlg->Initialize();
    ExecDialog(adduserdlg);
    QCOMPARE(seen, (QStringList{"Please enter your account name! (red)", "Please enter your password! (red)",
                                "Please enter your password again! (red)",
                                "The two entered passwords did not match! (red)"}));
    QVector<QString> names;
    QVector<UserType> types;
    UserManager::Instance()->getAllUsersName(names, types);
    // Still only "admin" and "LogOut": none of the four refusals stored an account.
    QCOMPARE(names.size(), 2);
}

void TestAccountScreens::failedWriteIsShown()
{
    AccountRig rig(1024, 768);
    QString text;
    QVERIFY(UserManager::Instance()->changeUser(QStringLiteral("admin"), QStringLiteral("2716"), text));
    // query_only makes SQLite refuse writes while reads still work. It holds for a single
    // connection, so it has to be set on the one the manager uses, and after the login.
    QSqlQuery(QSqlDatabase::database(QString::fromLatin1(UserManager::kConnection))).exec("pragma query_only = 1");
    bool stayedOpen = false;
    // The first step answers the add dialog, the second the message box that reports the failure.
    DialogScript script({[&](QDialog* box) {
                             Type(box, adduserdlg->nameEdit, QStringLiteral("5"));
                             Type(box, adduserdlg->passwordEdit, QStringLiteral("1"));
                             Type(box, adduserdlg->againEdit, QStringLiteral("1"));
                             Confirm(adduserdlg);
                             // Taken inside the step, because the dialog is closed by the time
                             // ExecDialog returns.
                             stayedOpen = box->isVisible();
                             return 0;
                         },
                         [](QDialog*) { return 1; }});
    adduserdlg->Initialize();
    ExecDialog(adduserdlg);
    const QString failed = QStringLiteral("Writing the account database failed, nothing was changed!");
    QVERIFY(stayedOpen);
    QVERIFY(adduserdlg->ShowsError());
    QCOMPARE(adduserdlg->MessageLabel()->text(), failed);
    // value(1) gives an empty string when no second box appeared, so the comparison fails instead
    // of reading past the end of the list.
    QCOMPARE(script.texts.value(1), failed);  // the message box after the add dialog
}

void TestAccountScreens::permissionsShowWhatIsStored()
{
    AccountRig rig(1920, 1080);
    // One flag per check box of the dialog, in the same order: the technician starts with 0 and 6,
    // the operator with 1.
    int technician[7] = {1, 0, 0, 0, 0, 0, 1};
    int operators[7] = {0, 1, 0, 0, 0, 0, 0};
    QVERIFY(UserManager::Instance()->RecordPermission(technician, operators));
    QList<int> shown;
    DialogScript script({[&](QDialog*) {
                             // The first visit ticks a box and cancels. The second visit must show
                             // it unticked again, which proves that the dialog reloads the stored
                             // values.
                             allocatedlg->technicianBoxes[3]->setValue(1);
                             QTest::mousePress(allocatedlg->CancelButton(), Qt::LeftButton);
                             return 0;
                         },
                         [&](QDialog*) {
                             // Technician and operator alternate for each index, so the expected
                             // list reads in pairs: 1,0 for index 0, then 0,1 for index 1, and 1,0
                             // for index 6.
                             for (int i = 0; i < 7; ++i)
                                 shown << allocatedlg->technicianBoxes[i]->value() << allocatedlg->operatorBoxes[i]->value();
                             allocatedlg->operatorBoxes[6]->setValue(1);
                             return Confirm(allocatedlg);
                         }});
    QString text;
    QVERIFY(UserManager::Instance()->changeUser(QStringLiteral("admin"), QStringLiteral("2716"), text));
    // Reset comes after the login, because the Assign authority button is offered to the
    // administrator but not to a technician.
    rig.page->Reset(false);
    QTest::mouseClick(rig.page->allocateButton, Qt::LeftButton);
    QTest::mouseClick(rig.page->allocateButton, Qt::LeftButton);
    QCOMPARE(shown, (QList<int>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    int read[7] = {};
    // 2 selects the operator's row: the stored flag 1 plus flag 6 ticked in the second visit.
    UserManager::Instance()->getallPermission(read, 2);
    QCOMPARE(QList<int>(read, read + 7), (QList<int>{0, 1, 0, 0, 0, 0, 1}));
}

QTEST_MAIN(TestAccountScreens)
#include "test_accountscreens.moc"
