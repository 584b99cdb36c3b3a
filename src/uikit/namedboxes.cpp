/*
 * Builds special boxes on top of WarnBox and ChooseBox: the constructors supply texts, captions
 * and child widgets, and overridden events or slots carry what sets a box apart. The lost-link box
 * queues its own reopening, the lost-camera box can power the machine down from its button, and
 * the continuous-NG box passes its closing on to ContinuousNgBoxClosed. The two choice boxes hold
 * an input widget that callers reach through a public pointer.
 */
#include "uikit/namedboxes.h"

#include "core/catalogue.h"
#include "core/controlport.h"
#include "core/iolinkglobals.h"
#include "core/process.h"
#include "core/wizardpara.h"
#include "core/cycleglobals.h"
#include "platform/host.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/continuousngclose.h"
#include "uikit/editdatetime.h"
#include "uikit/kitmetrics.h"
#include "uikit/windowseam.h"

#include <QPainter>

#include <algorithm>

// ---- LostComWarnBox ----

LostComWarnBox::LostComWarnBox(QWidget* parent) : WarnBox(parent) {}

void LostComWarnBox::hideEvent(QHideEvent* event)
{
    WarnBox::hideEvent(event);
    // Shown again once the hiding is through: a box shown from inside its own hiding
    // would have its buttons hidden right after.
    if (gisLostCom.load() != 0)
        QMetaObject::invokeMethod(this, &QWidget::show, Qt::QueuedConnection);
}

// ---- LostCameraWarnBox ----

LostCameraWarnBox::LostCameraWarnBox(QWidget* parent) : WarnBox(parent)
{
    SetCatalogueTexts(587, 209);  // "camera disconnect", "Shut Down"
    // The button is rerouted to acceptShutdown alone, which closes the box itself as its last
    // step.
    disconnect(confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(confirmButton, &QPushButton::clicked, this, &LostCameraWarnBox::acceptShutdown);
}

// Asks for the camera state at the moment of the press: when it is no longer lost, the box just
// closes. Otherwise the order counts: the record is made before FlushAll, and init 0, which halts
// a Linux system, comes last.
void LostCameraWarnBox::acceptShutdown()
{
    if (KitWindow::CameraLost()) {
        KitWindow::Record(QStringLiteral("因丢失相机手动关闭电源"));
        StopWTD();
        KitWindow::FlushAll();
        KitWindow::Pause(1000);
        Host::run(QStringLiteral("init"), {QStringLiteral("0")});
    }
    QDialog::accept();
}

// ---- ReconnectCameraWarnBox, TimingWarnBox ----

ReconnectCameraWarnBox::ReconnectCameraWarnBox(QWidget* parent) : WarnBox(parent)
{
    SetCatalogueTexts(588, 121);  // "camera reconnect", "Confirm"
}

TimingWarnBox::TimingWarnBox(QWidget* parent) : WarnBox(parent)
{
    // Set directly, with no catalogue entry behind it, so the text stays the same in every
    // language.
    message = QStringLiteral("定时报警时间到");
    hide();
}

// ---- ContinuousNgWarnBox ----

ContinuousNgWarnBox::ContinuousNgWarnBox(QWidget* parent) : WarnBox(parent)
{
    message = QStringLiteral("成品检测多次检测NG，导致报警停机!");
}

// Runs at every hiding, not just after Confirm, with the display state read at that moment.
void ContinuousNgWarnBox::hideEvent(QHideEvent* event)
{
    ContinuousNgBoxClosed(gpControlIO, gpWPara, KitWindow::DisplayState());
    WarnBox::hideEvent(event);
}

// ---- ModifyTimeWidget ----

ModifyTimeWidget::ModifyTimeWidget(QWidget* parent) : ChooseBox(parent)
{
    dateTimeEdit = new EditDateTime(QString(), this);
    const QRect at = Kit().modifyTimeEditor;
    dateTimeEdit->move(at.topLeft());
    dateTimeEdit->setMinimumSize(at.size());
    yesButton->setText(LanStr(121));
    noButton->setText(LanStr(124));
}

// Leaves out the question; the date-time field and the buttons are child widgets and paint
// themselves.
void ModifyTimeWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
}

// ---- ChooseCaliNumWidget ----

ChooseCaliNumWidget::ChooseCaliNumWidget(QWidget* parent) : ChooseBox(parent)
{
    pointBox = new ComboBox(this);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(Kit().caliComboFont);
    pointBox->setFont(font);
    // Inside the box, right of the question (a small box has no room for the combo at
    // half its width plus 100).
    const QRect at = Kit().caliCombo;
    pointBox->move(at.topLeft());
    pointBox->setFixedSize(at.size());
    pointBox->setItemHeight(50);
    pointBox->addItems({QStringLiteral(" 4 "), QStringLiteral(" 9 "), QStringLiteral(" 25 ")});
}

BoxText ChooseCaliNumWidget::QuestionText() const
{
    // Left of the combo, aligned left.
    const int right = pointBox->x() - 10;
    const int buttonsTop = std::min(yesButton->y(), noButton->y());
    // With the combo at x 300 and a box 240 high, the preferred area runs from x 50 to 290 and y 0
    // to 119, the upper half; the fallback band starts further left, at x 10.
    return FitBoxText(this, question, QRect(QPoint(50, 0), QPoint(right, height() / 2 - 1)),
                      BandAbove(this, buttonsTop, 10, right), Qt::AlignLeft | Qt::AlignVCenter);
}

void ChooseCaliNumWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBoxBackground(p, this);
    PaintQuestion(p);
    PaintBoxFrame(p, this);
}
