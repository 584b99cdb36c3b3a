/*
 * Builds the five account dialogs and carries what is typed, chosen or ticked in them to
 * UserManager. The dialogs are built once and reused: Initialize puts one into its opening state,
 * then a press on Confirm checks the entries where there are fields, calls UserManager and shows
 * the result. A success closes the dialog after gCloseDelay, while a failure leaves it open with
 * its entries untouched. AccountDialog supplies the title bar and the message line, and
 * AccountFieldDialog adds the clearing up of keypad and focus for dialogs with typed fields.
 */
#include "uikit/accountdialogs.h"

#include "core/catalogue.h"
#include "uikit/checkbox.h"
#include "uikit/dialoganswer.h"
#include "uikit/edit.h"
#include "uikit/kittexts.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"
#include "uikit/numberinput.h"
#include "uikit/usermanager.h"
#include "uikit/windowseam.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// These five stay null until CreateAccountDialogs has run, so nothing may use them before that.
AddUserDialog* adduserdlg = nullptr;
ChangePsdDialog* changepsddlg = nullptr;
ChangeUserDialog* changeuserdlg = nullptr;
AllocateDialog* allocatedlg = nullptr;
DeleteUserDialog* deleteuserdlg = nullptr;

namespace {

const QString kPromptStyle = QStringLiteral("font-size:28px;color:#03A9F4;font:italic;");
const QString kErrorStyle = QStringLiteral("font-size:28px;color:#F44336;font:italic;");
const QString kLabelStyle = QStringLiteral("font-size:25px;color:white;");
// Caption entries of the permission boxes. The position matters: entry i captions
// technicianBoxes[i] and operatorBoxes[i], whose ticks travel as element i of the arrays exchanged
// with UserManager. Reordering this list alone would put captions on the wrong permissions.
const int kFlagEntries[7] = {127, 215, 129, 130, 47, 48, 205};
// Milliseconds, shared by all the dialogs. It is read when a closing timer starts, so a change
// leaves a timer that is already running as it was.
int gCloseDelay = 500;
const QString kRadioStyle =
    QStringLiteral("QRadioButton{color:white;font-size:28px;}QRadioButton::indicator{width:50px;height:50px;}");

// className must be the name of the dialog's own class, because a style sheet's type selector
// matches on it; with an unrelated name the background rule would not apply. The sheet is set on
// the dialog and cascades to its children, which is how the QLineEdit rule reaches the fields.
QString DialogSheet(const char* className, bool withFields)
{
    QString sheet = QStringLiteral("%1{background-color:gray;border-image:url(./images/background.png)}")
                        .arg(QLatin1String(className));
    if (withFields)
        sheet += QStringLiteral(
            "QLineEdit{color:white;font-size:25px;border-style:none;background-color:#505050;height:40px;}");
    return sheet;
}

// Operator shares the default branch with any unknown value, so there is an icon for every input.
QIcon TypeIcon(int type)
{
    switch (type) {
    case Administrator:
        return QIcon(QStringLiteral(":/Resources/Admin.png"));
    case Technician:
        return QIcon(QStringLiteral(":/Resources/Operator.png"));
    default:
        return QIcon(QStringLiteral(":/Resources/LimitUser.png"));
    }
}

QComboBox* MakeUserBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // The combo box's default delegate does not follow the sheet's ::item rules; a styled delegate
    // does. The box is its parent, so the two are deleted together.
    box->setItemDelegate(new QStyledItemDelegate(box));
    box->setIconSize(QSize(50, 50));
    box->setStyleSheet(QStringLiteral(
        "QComboBox {color:white;font-size:28px;height:60px;border:1px solid #BDBDBD;background-color:#607D8B;"
        "combobox-popup:0;}QComboBox::drop-down{width:60px;height:60px;border-style:none;}QComboBox::down-arrow{"
        "width:25px;height:25px;}QComboBox QAbstractItemView::item {outline:0px;color:black;"
        "min-height:45px;background-color:white;}QComboBox QAbstractItemView::item:focus {color:white;min-height:"
        "50px;background-color:#607D8B;}"));
    return box;
}

// Fills a list with the accounts of a type above `above` (never the logged-out row).
void FillUsers(QComboBox* box, int above)
{
    // The box is reused at each opening, so the old rows must go first or the accounts would
    // appear twice.
    box->clear();
    QVector<QString> names;
    QVector<UserType> types;
    UserManager::Instance()->getAllUsersName(names, types);
    for (int i = 0; i < names.size(); ++i) {
        const int type = types[i];
        // The range test drops rows that are no real account type. The strict comparison also
        // drops accounts of the type `above` itself: when DeleteUserDialog passes the current
        // user's type, accounts of that same type are not offered.
        if (type >= Administrator && type <= Operator && type > above)
            box->addItem(TypeIcon(type), names[i]);
    }
    // With no matching account the box stays empty, and currentText() is then an empty string.
    if (box->count() > 0)
        box->setCurrentIndex(0);
}

}  // namespace

// ---- AccountDialog ----

AccountDialog::AccountDialog(QWidget* parent, QSize size, const QString& sheet)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::FramelessWindowHint)
{
    // Only the message line is made here, and it is not yet in any layout: each dialog places it
    // in its own. The buttons remain null until MakeTitleBar runs, so a derived constructor must
    // call that before it connects confirmButton.
    setFixedSize(size);
    setStyleSheet(sheet);
    messageLabel = new QLabel(this);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
}

// Returns the bar for the caller to put into its layout, and sets titleLabel, cancelButton and
// confirmButton on the way. A width of 0 leaves the width to the layout. Cancel is connected here
// because it means the same in every dialog; Confirm is left for the derived constructor to
// connect.
QWidget* AccountDialog::MakeTitleBar(const QString& title, int fontSize, QMargins margins, int width)
{
    auto* bar = new QWidget(this);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("color:white;background-color:rgb(80,80,80);font-size:%1px").arg(fontSize));
    bar->setFixedHeight(60);
    if (width > 0)
        bar->setFixedWidth(width);
    titleLabel = new QLabel(title, bar);
    titleLabel->setFixedHeight(60);
    // 100 px wide, or as wide as a longer caption needs: the bar's stretch gives way.
    cancelButton = new QPushButton(LanStr(124), bar);
    cancelButton->setStyleSheet(
        QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#E91E63;"));
    confirmButton = new QPushButton(LanStr(121), bar);
    confirmButton->setStyleSheet(
        QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#8BC34A;"));
    for (QPushButton* b : {cancelButton, confirmButton}) {
        b->setFixedHeight(50);
        b->setMinimumWidth(100);
    }
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(margins);
    row->addWidget(titleLabel);
    row->addStretch();
    row->addWidget(cancelButton);
    row->addWidget(confirmButton);
    connect(cancelButton, &QPushButton::pressed, this, &QDialog::reject);
    return bar;
}

// The entry given here is only the first hint. Initialize sets it again through ResetField, so the
// two numbers have to be kept the same.
Edit* AccountDialog::MakeField(int entry, bool password)
{
    auto* field = new Edit(5, this, 1);
    field->setFixedHeight(45);
    field->setPlaceholderText(LanStr(entry));
    if (password)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

void AccountDialog::ResetField(Edit* field, int hintEntry)
{
    field->clear();
    field->setPlaceholderText(LanStr(hintEntry));
}

// Also used for successes, so ShowsError() turns false again as soon as a prompt or a success
// replaces an error.
void AccountDialog::ShowPrompt(const QString& text)
{
    showsError = false;
    messageLabel->setStyleSheet(kPromptStyle);
    messageLabel->setText(text);
}

void AccountDialog::ShowError(const QString& text)
{
    showsError = true;
    messageLabel->setStyleSheet(kErrorStyle);
    messageLabel->setText(text);
}

void AccountDialog::ShowSuccess(const QString& text)
{
    ShowPrompt(text);
    // The dialog is the timer's context object, so the call is dropped if the dialog is destroyed
    // before the delay is over.
    QTimer::singleShot(gCloseDelay, this, &QDialog::accept);
}

int AccountDialog::SetCloseDelay(int ms)
{
    // Hands back the previous delay so that a caller can restore it: with the initial value in
    // place, SetCloseDelay(0) returns 500, and passing that 500 back later undoes the change.
    return std::exchange(gCloseDelay, ms);
}

void AccountDialog::ShowOutcome(bool ok, const QString& text)
{
    if (ok) {
        ShowSuccess(text);
        return;
    }
    ShowError(text);
    // The red line is shown for every failure, the message box only when the store reports a
    // failed write. That is a question about the store's latest write, so ShowOutcome belongs
    // directly after the operation it reports. The line is set first, so it is already in place
    // while the box is open.
    if (UserManager::Instance()->LastWriteFailed() && gpWarnBox) {
        gpWarnBox->setText(text);
        ExecDialog(gpWarnBox);
    }
}

void AccountFieldDialog::mouseReleaseEvent(QMouseEvent*)
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
}

void AccountFieldDialog::hideEvent(QHideEvent* event)
{
    // Hiding covers every way of closing, by Confirm, by Cancel or from outside. The current field
    // is kept in KitWindow, not in the dialog, so without this it would go on naming a field of a
    // hidden dialog.
    if (Edit* edit = KitWindow::CurEdit()) {
        edit->clearFocus();
        KitWindow::SetCurEdit(nullptr);
    }
    if (gpNumPad)
        gpNumPad->HideUpdate();
    QDialog::hideEvent(event);
}

// ---- AddUserDialog ----

AddUserDialog::AddUserDialog(QWidget* parent)
    : AccountFieldDialog(parent, QSize(550, 460), DialogSheet("AddUserDialog", true))
{
    QWidget* bar = MakeTitleBar(LanStr(605), 32, QMargins(8, 0, 8, 0), 550);
    technicianRadio = new QRadioButton(LanStr(614), this);
    // The indicator pictures of the account classes are not part of the program's data:
    // the radio buttons draw their own indicator at the finger's size.
    technicianRadio->setStyleSheet(kRadioStyle);
    operatorRadio = new QRadioButton(LanStr(615), this);
    operatorRadio->setStyleSheet(kRadioStyle);
    // Both radio buttons have the dialog as parent, which makes them exclusive without a button
    // group. This sets the first choice only; Initialize does not touch it, so a later opening
    // keeps the last one.
    technicianRadio->setChecked(true);
    nameEdit = MakeField(616, false);
    passwordEdit = MakeField(617, true);
    againEdit = MakeField(618, true);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPointSize(14);
    passwordEdit->setFont(font);
    againEdit->setFont(font);

    auto* radios = new QHBoxLayout;
    radios->addStretch();
    radios->addWidget(technicianRadio);
    radios->addWidget(operatorRadio);
    radios->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    column->setContentsMargins(10, 0, 10, 0);
    column->addWidget(messageLabel);
    column->addLayout(radios);
    column->addWidget(nameEdit);
    column->addWidget(passwordEdit);
    column->addWidget(againEdit);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bar);
    outer->addStretch();
    outer->addLayout(column);
    outer->addStretch();
    connect(confirmButton, &QPushButton::pressed, this, &AddUserDialog::okBtnPressed);
}

// Run before each opening: the same dialog object is reused, and the name and passwords of the
// last use would otherwise still be there.
void AddUserDialog::Initialize()
{
    ResetField(nameEdit, 616);
    ResetField(passwordEdit, 617);
    ResetField(againEdit, 618);
    ShowPrompt(LanStr(619));
}

// The checks run from top to bottom and stop at the first that fails, so one error shows at a time
// and the store is not called until all four pass. For example, a name with the passwords 12 and
// 13 passes the three empty checks, fails the comparison and shows entry 620.
void AddUserDialog::okBtnPressed()
{
    if (nameEdit->text().isEmpty())
        return ShowError(LanStr(616));
    if (passwordEdit->text().isEmpty())
        return ShowError(LanStr(617));
    if (againEdit->text().isEmpty())
        return ShowError(LanStr(618));
    if (passwordEdit->text() != againEdit->text())
        return ShowError(LanStr(620));
    QString message;
    // The radio buttons are exclusive, so an unticked technician means an operator. The store's
    // text in message is shown for success and refusal alike.
    const bool ok = UserManager::Instance()->addUser(technicianRadio->isChecked() ? Technician : Operator,
                                                     nameEdit->text(), passwordEdit->text(), message);
    ShowOutcome(ok, message);
}

// ---- ChangePsdDialog ----

ChangePsdDialog::ChangePsdDialog(QWidget* parent)
    : AccountFieldDialog(parent, QSize(550, 400), DialogSheet("ChangePsdDialog", true))
{
    QWidget* bar = MakeTitleBar(LanStr(606), 32, QMargins(8, 0, 0, 0), 550);
    oldLabel = new QLabel(LanStr(622), this);
    newLabel = new QLabel(LanStr(621), this);
    // The same caption as the new password's label; the hints of the two fields, 624 and 625, tell
    // them apart.
    againLabel = new QLabel(LanStr(621), this);
    for (QLabel* l : {oldLabel, newLabel, againLabel})
        l->setStyleSheet(kLabelStyle);
    oldEdit = MakeField(623, true);
    newEdit = MakeField(624, true);
    againEdit = MakeField(625, true);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 10, 20, 15);
    grid->setVerticalSpacing(20);
    grid->addWidget(oldLabel, 0, 0);
    grid->addWidget(oldEdit, 0, 1);
    grid->addWidget(newLabel, 1, 0);
    grid->addWidget(newEdit, 1, 1);
    grid->addWidget(againLabel, 2, 0);
    grid->addWidget(againEdit, 2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->addWidget(bar);
    outer->addStretch();
    outer->addWidget(messageLabel);
    outer->addLayout(grid);
    outer->addStretch();
    connect(confirmButton, &QPushButton::pressed, this, &ChangePsdDialog::confirmBtnPressed);
}

void ChangePsdDialog::Initialize()
{
    ResetField(oldEdit, 623);
    ResetField(newEdit, 624);
    ResetField(againEdit, 625);
    // Entry 626 needs a %1 in every language for the user's name; without it arg() leaves the name
    // out. The name is read at each opening because the user may have changed since.
    ShowPrompt(LanStr(626).arg(UserManager::Instance()->getUserName()));
}

void ChangePsdDialog::confirmBtnPressed()
{
    if (oldEdit->text().isEmpty())
        return ShowError(LanStr(623));
    if (newEdit->text().isEmpty())
        return ShowError(LanStr(624));
    // The repeated password needs no empty check of its own: the new one is not empty at this
    // point, so an empty repeat differs from it and gets the mismatch text. The old password is
    // not judged here but passed on to the store.
    if (newEdit->text() != againEdit->text())
        return ShowError(LanStr(620));
    QString message;
    const bool ok = UserManager::Instance()->changeUserPassword(oldEdit->text(), newEdit->text(), message);
    ShowOutcome(ok, message);
}

// ---- ChangeUserDialog ----

ChangeUserDialog::ChangeUserDialog(QWidget* parent)
    : AccountFieldDialog(parent, QSize(500, 400), DialogSheet("ChangeUserDialog", true))
{
    QWidget* bar = MakeTitleBar(LanStr(607), 28, QMargins(8, 0, 8, 0), 0);
    userBox = MakeUserBox(this);
    passwordEdit = MakeField(617, true);
    // Replaces the 45 px that MakeField fixed, to match the 60 px height of the user box above it.
    passwordEdit->setFixedHeight(60);
    passwordEdit->setStyleSheet(
        QStringLiteral("color:white;font-size:25px;border-style:none;background-color:#505050;height:40px;"));
    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    column->setContentsMargins(10, 0, 10, 10);
    column->addWidget(messageLabel);
    column->addWidget(userBox);
    column->addWidget(passwordEdit);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    outer->addWidget(bar);
    outer->addLayout(column);
    outer->addStretch();
    connect(confirmButton, &QPushButton::pressed, this, &ChangeUserDialog::okBtnPressed);
}

void ChangeUserDialog::Initialize()
{
    // NoUser is the lower bound here, while DeleteUserDialog uses the current user's type, so the
    // two lists can differ.
    FillUsers(userBox, NoUser);
    ShowPrompt(LanStr(627));
    ResetField(passwordEdit, 617);
}

// Only the password is checked here. The chosen name goes to the store as the box shows it, so the
// list must hold the account names unaltered.
void ChangeUserDialog::okBtnPressed()
{
    if (passwordEdit->text().isEmpty())
        return ShowError(LanStr(617));
    QString message;
    const bool ok = UserManager::Instance()->changeUser(userBox->currentText(), passwordEdit->text(), message);
    ShowOutcome(ok, message);
}

// ---- DeleteUserDialog ----

DeleteUserDialog::DeleteUserDialog(QWidget* parent)
    : AccountDialog(parent, QSize(500, 400), DialogSheet("DeleteUserDialog", true))
{
    // This dialog has no typed field, which is why it derives from AccountDialog directly and does
    // without the keypad handling.
    QWidget* bar = MakeTitleBar(LanStr(611), 28, QMargins(8, 0, 8, 0), 0);
    userBox = MakeUserBox(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    column->setContentsMargins(10, 0, 10, 10);
    column->addWidget(messageLabel);
    column->addWidget(userBox);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);
    outer->addWidget(bar);
    outer->addLayout(column);
    outer->addStretch();
    connect(confirmButton, &QPushButton::pressed, this, &DeleteUserDialog::okBtnPressed);
}

void DeleteUserDialog::Initialize()
{
    // The type is read at each opening, not once in the constructor, because the list depends on
    // who is logged in at that time.
    FillUsers(userBox, UserManager::Instance()->getUserType());
    ShowPrompt(LanStr(627));
}

void DeleteUserDialog::okBtnPressed()
{
    QString message;
    // A deleted account stays in the list until the dialog closes; the next Initialize builds the
    // list afresh.
    const bool ok = UserManager::Instance()->deleteUser(userBox->currentText(), message);
    ShowOutcome(ok, message);
}

// ---- AllocateDialog ----

AllocateDialog::AllocateDialog(QWidget* parent)
    : AccountDialog(parent, QSize(650, 500), DialogSheet("AllocateDialog", false))
{
    QWidget* bar = MakeTitleBar(LanStr(609), 32, QMargins(8, 0, 0, 0), 650);
    // A hidden widget takes no room in a layout, so the grid gets the height. confirmBtnPressed
    // shows the line when a write fails.
    messageLabel->hide();
    technicianLabel = new QLabel(LanStr(614), this);
    operatorLabel = new QLabel(LanStr(615), this);
    technicianLabel->setStyleSheet(kLabelStyle);
    operatorLabel->setStyleSheet(kLabelStyle);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(50, 10, 20, 15);
    grid->setVerticalSpacing(20);
    grid->addWidget(technicianLabel, 0, 0);
    grid->addWidget(operatorLabel, 0, 1);
    // Row 0 holds the column captions, so permission i sits in row i + 1 and the grid has 8 rows.
    for (int i = 0; i < 7; ++i) {
        technicianBoxes[i] = new CheckBox(this, LanStr(kFlagEntries[i]));
        operatorBoxes[i] = new CheckBox(this, LanStr(kFlagEntries[i]));
        grid->addWidget(technicianBoxes[i], i + 1, 0);
        grid->addWidget(operatorBoxes[i], i + 1, 1);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 40);
    outer->addWidget(bar);
    outer->addWidget(messageLabel);
    outer->addStretch();
    outer->addLayout(grid, 1);
    outer->addStretch();
    // A large screen's check boxes are taller than the rows that the dialog's height leaves
    // at the grid's spacing: the spacing gives way, so that every row keeps its height.
    int rowsNeed = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        int tallest = 0;
        for (int column = 0; column < 2; ++column) {
            // Every cell of both columns is filled, so itemAtPosition() finds an item each time. A
            // row with an empty cell would make it return null and break this line.
            QWidget* cell = grid->itemAtPosition(row, column)->widget();
            // The style sheet sets the fonts and the indicator size but is not applied until a
            // widget is polished, normally when first shown. Without this call the size hint could
            // be too small.
            cell->ensurePolished();
            tallest = std::max(tallest, cell->sizeHint().height());
        }
        rowsNeed += tallest;
    }
    // What the bar, the margins and the spacing between the column's three items leave.
    const int room = height() - bar->height() - 40 - 10 - 15 - 3 * std::max(0, outer->spacing());
    // Seven gaps lie between the eight rows. With a spacing of 6 the room is 357: rows needing 300
    // get 57 / 7 = 8 px, rows needing 200 would get 22 and are held to 20, and rows needing 400
    // give a negative value and get 0.
    grid->setVerticalSpacing(std::clamp((room - rowsNeed) / (grid->rowCount() - 1), 0, 20));
    connect(confirmButton, &QPushButton::pressed, this, &AllocateDialog::confirmBtnPressed);
}

// Loads the stored permissions, so ticks left from a cancelled visit are dropped. The arrays start
// at zero and only a value of exactly 1 ticks a box.
void AllocateDialog::Initialize()
{
    int technician[7] = {};
    int operators[7] = {};
    UserManager::Instance()->getallPermission(technician, 1);
    UserManager::Instance()->getallPermission(operators, 2);
    for (int i = 0; i < 7; ++i) {
        technicianBoxes[i]->setValue(technician[i] == 1 ? 1 : 0);
        operatorBoxes[i]->setValue(operators[i] == 1 ? 1 : 0);
    }
}

void AllocateDialog::confirmBtnPressed()
{
    int technician[7];
    int operators[7];
    for (int i = 0; i < 7; ++i) {
        technician[i] = technicianBoxes[i]->value();
        operators[i] = operatorBoxes[i]->value();
    }
    // Both sets go to the store in one call, so one result covers them both.
    if (!UserManager::Instance()->RecordPermission(technician, operators)) {
        // Nothing was stored: say so, and leave the dialog open with the boxes as ticked.
        messageLabel->show();
        ShowOutcome(false, KitTr(KitText::AccountWriteFailed));
        return;
    }
    // Success has no text in this dialog, so the closing timer is started here and not through
    // ShowSuccess.
    QTimer::singleShot(gCloseDelay, this, &QDialog::accept);
}

// Needs a running QApplication and the language already chosen: titles, buttons and labels are
// read from LanStr once, in the constructors, while Initialize reads only hints and prompts again.
// Call it once, as a second call would overwrite the pointers to the first five dialogs.
void CreateAccountDialogs()
{
    adduserdlg = new AddUserDialog(nullptr);
    changepsddlg = new ChangePsdDialog(nullptr);
    changeuserdlg = new ChangeUserDialog(nullptr);
    allocatedlg = new AllocateDialog(nullptr);
    deleteuserdlg = new DeleteUserDialog(nullptr);
}
