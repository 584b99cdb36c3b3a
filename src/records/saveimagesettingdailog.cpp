/*
 * Builds a fixed-size settings form and carries its three values between the widgets and a
 * string-keyed map. The constructor creates the widgets with no values loaded; init fills them
 * from a map, and save reads them back into one. The two buttons only end the dialog with accept
 * or reject, so an edit reaches a map through save alone. Hiding the dialog also releases the
 * shared number pad and the current edit.
 */
#include "records/saveimagesettingdailog.h"

#include "core/catalogue.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/numberinput.h"
#include "uikit/windowseam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

CheckBox* MakeCheck(QWidget* parent, const QString& text)
{
    auto* box = new CheckBox(parent, text);
    box->setFixedSize(300, 60);
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(33);
    box->setFont(font);
    return box;
}

}  // namespace

SaveImageSettingDailog::SaveImageSettingDailog(QWidget* parent) : QDialog(parent)
{
    setFixedSize(600, 300);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setStyleSheet(QStringLiteral("QDialog{background-image: url(./images/background.png);background-color:rgb(110,"
                                 "110,110);outline:0px;border:none;}"));
    auto* daysLabel = new QLabel(QStringLiteral("储存天数"), this);
    daysLabel->setFixedSize(150, 50);
    daysLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    daysLabel->setStyleSheet(QStringLiteral("QLabel{color:white;font-size:33px;}"));
    days = new Edit(0, this, 0);
    days->setFixedSize(200, 50);
    days->setAlignment(Qt::AlignCenter);
    days->setStyleSheet(QStringLiteral("Edit{color:black;font-size:33px;}"));
    useDisk = MakeCheck(this, QStringLiteral("启用磁盘存储图片记录"));
    lostDisk = MakeCheck(this, LanStr(673));
    // An explicit hide keeps the box out of sight when the dialog is shown, and the layout gives
    // it no room; its check state still works.
    lostDisk->hide();
    auto* confirm = new ColorButton(QStringLiteral("确定"), this, 3);
    auto* cancel = new ColorButton(QStringLiteral("取消"), this, 3);
    confirm->setFixedSize(150, 70);
    cancel->setFixedSize(150, 70);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(daysLabel);
    daysRow->addWidget(days);
    layout->addLayout(daysRow);
    layout->addWidget(useDisk, 0, Qt::AlignHCenter);
    layout->addWidget(lostDisk, 0, Qt::AlignHCenter);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void SaveImageSettingDailog::init(const QMap<QString, QVariant>& values)
{
    // A missing key leaves its widget as it was, so a second init with fewer keys keeps the
    // earlier values.
    if (values.contains(QStringLiteral("days")))
        days->setValue(values.value(QStringLiteral("days")).toInt());
    if (values.contains(QStringLiteral("useDiskSaveImage")))
        useDisk->setChecked(values.value(QStringLiteral("useDiskSaveImage")).toInt() != 0);
    if (values.contains(QStringLiteral("lostUpanAlarm")))
        lostDisk->setChecked(values.value(QStringLiteral("lostUpanAlarm")).toInt() != 0);
}

void SaveImageSettingDailog::save(QMap<QString, QVariant>& values) const
{
    // Empty text, "7.5" or a number too big for int clears the flag and stores -1; "30" stores 30.
    // Other keys in the map stay untouched.
    bool whole = false;
    const int n = days->text().toInt(&whole);
    values[QStringLiteral("days")] = whole ? n : -1;
    values[QStringLiteral("useDiskSaveImage")] = useDisk->isChecked() ? 1 : 0;
    values[QStringLiteral("lostUpanAlarm")] = lostDisk->isChecked() ? 1 : 0;
}

// Runs however the dialog closes, by accept or reject.
void SaveImageSettingDailog::hideEvent(QHideEvent* event)
{
    if (Edit* edit = KitWindow::CurEdit()) {
        edit->clearFocus();
        KitWindow::SetCurEdit(nullptr);
    }
    if (gpNumPad) {
        // The pad is shared; left as a child of this dialog, it would be destroyed with it.
        gpNumPad->setParent(nullptr);
        gpNumPad->hide();
    }
    QDialog::hideEvent(event);
}
