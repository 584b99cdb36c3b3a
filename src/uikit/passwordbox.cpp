/*
 * Checks a typed password and sets the login level from it. The box's button and the keypad's
 * chkpassword signal both lead to accept(), which closes the box on a match and otherwise empties
 * the field for another try. wrongEntry carries the failure over to SlotTextChanged, which picks
 * the placeholder. Hiding the box gives up the current edit and puts the keypad away.
 */
#include "uikit/passwordbox.h"

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/messagebox.h"
#include "uikit/numberinput.h"
#include "uikit/servicecode.h"
#include "uikit/windowseam.h"

#include <QPainter>

PasswordBox::PasswordBox(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint)
{
    const KitMetrics& m = Kit();
    setGeometry(CentredBoxRect(m.box));
    confirmButton = new ColorButton(LanStr(121), this, 3);
    confirmButton->setGeometry(m.passwordConfirm);
    cancelButton = new ColorButton(LanStr(124), this, 3);
    cancelButton->setGeometry(m.passwordCancel);
    passwordEdit = new Edit(5, this, 1);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setGeometry(m.passwordEdit);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(m.passwordEditFont);
    passwordEdit->setFont(font);
    connect(confirmButton, &QPushButton::clicked, this, &PasswordBox::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(passwordEdit, &QLineEdit::textChanged, this, &PasswordBox::SlotTextChanged);
    // Connected only when the keypad already exists, so it has to be created before this box.
    if (gpNumPad)
        connect(gpNumPad, &NumberInput::chkpassword, this, &PasswordBox::accept);
    hide();
}

QString PasswordBox::CurrentServiceCode()
{
    if (gpWPara && gpWPara->is_psw_used != 0)
        return ServiceCode(AppNow());
    return kFixedServiceCode;
}

void PasswordBox::accept()
{
    const QString entered = passwordEdit->text();
    const QString password = gpWPara ? QString::fromUtf8(gpWPara->password) : QString();
    if (entered == CurrentServiceCode() || entered == password) {
        // The service code wins when the stored password happens to equal it: level 2, not 1.
        KitWindow::SetLoginLevel(entered == CurrentServiceCode() ? 2 : 1);
        wrongEntry = 0;
        passwordEdit->setPlaceholderText(LanStr(125));
        QDialog::accept();
        return;
    }
    // Set before clear(), whose textChanged signal runs SlotTextChanged at once; that shows text
    // 357 and resets wrongEntry. A field that was already empty sends no signal, so the
    // placeholder is also set below.
    wrongEntry = 2;
    KitWindow::SetLoginLevel(0);
    passwordEdit->clear();
    passwordEdit->setPlaceholderText(LanStr(357));
}

void PasswordBox::SlotTextChanged(const QString& text)
{
    if (!text.isEmpty()) {
        passwordEdit->setPlaceholderText(QString());
    } else if (wrongEntry == 2) {
        passwordEdit->setPlaceholderText(LanStr(357));
        wrongEntry = 0;
    } else {
        passwordEdit->setPlaceholderText(LanStr(125));
    }
}

void PasswordBox::mouseReleaseEvent(QMouseEvent*)
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
}

void PasswordBox::paintEvent(QPaintEvent*)
{
    const KitMetrics& m = Kit();
    QPainter p(this);
    PaintBoxBackground(p, this);
    p.setPen(Qt::yellow);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(m.passwordLabelFont);
    p.setFont(font);
    p.drawText(m.passwordLabel, Qt::AlignLeft | Qt::AlignVCenter, LanStr(356));
    PaintBoxFrame(p, this);
}

void PasswordBox::showEvent(QShowEvent* event)
{
    setGeometry(CentredBoxRect(Kit().passwordShown));
    BringToTop(this);
    passwordEdit->clear();
    // Must follow clear(), which can bring text 357 back through SlotTextChanged when a failure is
    // still pending.
    passwordEdit->setPlaceholderText(LanStr(125));
    QDialog::showEvent(event);
}

// A box closed by accept() or reject() is already invisible here, so HideUpdate does not emit
// chkpassword again.
void PasswordBox::hideEvent(QHideEvent* event)
{
    if (Edit* edit = KitWindow::CurEdit()) {
        edit->clearFocus();
        KitWindow::SetCurEdit(nullptr);
    }
    if (gpNumPad)
        gpNumPad->HideUpdate();
    QDialog::hideEvent(event);
}
