/*
 * Builds the account column once, then redraws its captions and button visibility from the user
 * manager's current account. Reset brings the page up through ShowType, and each action button
 * prepares a dialog and runs it through ExecDialog. Leaving goes through Restart, which calls a
 * hook shared by all instances before hiding. The opened flag records whether the page is in use,
 * separately from whether it is visible.
 */
#include "uikit/drawuserwidget.h"

#include "core/catalogue.h"
#include "uikit/accountdialogs.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitmetrics.h"
#include "uikit/usermanager.h"
#include "uikit/windowseam.h"
#include "vision/imageglobals.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kButtons = 7;  // the label and six buttons
constexpr int kSpacing = 1;
constexpr int kRightGap = 5;
constexpr int kTop = 250;

QSize CellSize()
{
    return Kit().accountCell;
}

DrawUserWidget::LeaveHook& leaveHook()
{
    // Created on first use and shared, so a hook can be installed before any page exists.
    static DrawUserWidget::LeaveHook hook;
    return hook;
}

}  // namespace

QRect DrawUserWidget::ColumnRect(int screenW, int screenH)
{
    const QSize cell = CellSize();
    // Counts all seven cells even when some buttons are hidden, so the top edge does not depend on
    // the account. With cells 100 px high the column takes 706 px; on a 768 px screen the top is
    // min(250, 768 - 706 - 5) = 57.
    const int h = kButtons * cell.height() + (kButtons - 1) * kSpacing;
    const int x = std::max(0, screenW - cell.width() - kRightGap);
    const int y = std::max(0, std::min(kTop, screenH - h - kRightGap));
    return {x, y, cell.width(), h};
}

DrawUserWidget::DrawUserWidget(QWidget* parent) : QWidget(parent)
{
    const QSize cell = CellSize();
    userLabel = new QLabel(this);
    userLabel->setAlignment(Qt::AlignCenter);
    // The caption's size fits the column's width.
    userLabel->setStyleSheet(QStringLiteral("font-size:%1px;color:#FFFFFF;border-image:url(./images/buttonu.png);")
                                 .arg(Kit().accountCaptionFont));
    userLabel->setFixedSize(cell);
    addButton = new ColorButton(LanStr(605), this, 4);
    modifyButton = new ColorButton(LanStr(606), this, 4);
    deleteButton = new ColorButton(LanStr(611), this, 4);
    loginButton = new ColorButton(LanStr(607), this, 4);
    allocateButton = new ColorButton(LanStr(609), this, 4);
    returnButton = new ColorButton(LanStr(58), this, 4);

    layout = new QVBoxLayout(this);
    layout->setSpacing(kSpacing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(userLabel);
    for (ColorButton* b : {addButton, modifyButton, deleteButton, loginButton, allocateButton, returnButton}) {
        b->setFixedSize(cell);
        layout->addWidget(b);
    }
    // The widget follows its layout's size hint, so hiding a button shortens the column; the top
    // left corner stays where move() puts it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    move(ColumnRect(gShowW, gShowH).topLeft());

    connect(addButton, &QPushButton::clicked, this, &DrawUserWidget::SlotAddaccount);
    connect(modifyButton, &QPushButton::clicked, this, &DrawUserWidget::SlotModaccount);
    connect(deleteButton, &QPushButton::clicked, this, &DrawUserWidget::SlotDelaccount);
    connect(loginButton, &QPushButton::clicked, this, &DrawUserWidget::SlotSwiaccount);
    connect(allocateButton, &QPushButton::clicked, this, &DrawUserWidget::Slotallocate);
    connect(returnButton, &QPushButton::clicked, this, &DrawUserWidget::SlotReturn);
    UserManager::Instance();
}

void DrawUserWidget::Reset(bool onlyIfOpened)
{
    // With onlyIfOpened set, a page that was never opened, or was left by Return, stays hidden.
    if (onlyIfOpened && !opened)
        return;
    opened = true;
    ShowType();
    show();
    raise();
}

void DrawUserWidget::ShowType()
{
    UserManager* users = UserManager::Instance();
    userLabel->setText(LanStr(612) + QStringLiteral("  [%1]").arg(users->getUserName()));
    const int type = users->getUserType();
    loginButton->setText(type != NoUser ? LanStr(610) : LanStr(607));
    switch (type) {
    case NoUser:
        addButton->hide();
        modifyButton->hide();
        deleteButton->hide();
        break;
    case Administrator:
    case Technician:
        addButton->show();
        modifyButton->show();
        deleteButton->show();
        break;
    default:
        addButton->hide();
        deleteButton->hide();
        break;
    }
    // Decided by CanAllocate() alone, outside the switch on the account type.
    allocateButton->setVisible(users->CanAllocate());
}

void DrawUserWidget::Restart()
{
    // The hook runs while the page is still up; the hide() below serves the case without a hook
    // and changes nothing if the hook has already hidden the page.
    if (leaveHook())
        leaveHook()();
    hide();
}

void DrawUserWidget::SlotAddaccount()
{
    // The dialog is not created here but reused from one tap to the next, so Initialize has to
    // come before each run; the other account slots keep the same order.
    adduserdlg->Initialize();
    ExecDialog(adduserdlg);
}

void DrawUserWidget::SlotModaccount()
{
    changepsddlg->Initialize();
    ExecDialog(changepsddlg);
}

void DrawUserWidget::SlotDelaccount()
{
    deleteuserdlg->Initialize();
    ExecDialog(deleteuserdlg);
}

void DrawUserWidget::Slotallocate()
{
    allocatedlg->Initialize();
    ExecDialog(allocatedlg);
}

void DrawUserWidget::SlotSwiaccount()
{
    changeuserdlg->Initialize();
    ExecDialog(changeuserdlg);
    // ExecDialog returns once the dialog is closed, and the account may have changed by then, so
    // the name and buttons are read again.
    ShowType();
}

void DrawUserWidget::SlotReturn()
{
    Restart();
    // Restart leaves the flag alone, so a page hidden by Restart only can come back with
    // Reset(true); Return clears it last, after the hook.
    opened = false;
}

DrawUserWidget::LeaveHook DrawUserWidget::SetLeaveHook(LeaveHook hook)
{
    return std::exchange(leaveHook(), std::move(hook));
}
