#include "uikit/editdatetime.h"

#include "core/appclock.h"
#include "platform/host.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/kittexts.h"
#include "uikit/messagebox.h"
#include "uikit/windowseam.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

#include <utility>

#include <glog/logging.h>

namespace {

EditDateTime::ClockCommand& clockCommand()
{
    static EditDateTime::ClockCommand c;
    return c;
}

int RunClockCommand(const QString& program, const QStringList& args)
{
    if (clockCommand())
        return clockCommand()(program, args);
    return Host::run(program, args);
}

QString ArrowSheet(const char* editor, int arrow)
{
    return QStringLiteral(
               "%1::up-button{subcontrol-origin:border;subcontrol-position:right;image: url(./images/right.png);"
               "width: %2px;height: %2px;}%1::down-button {subcontrol-origin:border;subcontrol-position:left;"
               "image: url(./images/left.png);width: %2px;height: %2px;}")
        .arg(QLatin1String(editor))
        .arg(arrow);
}

}  // namespace

EditDateTime::EditDateTime(const QString& title, QWidget* parent) : QWidget(parent), dateTime(AppNow())
{
    const KitMetrics& m = Kit();
    setFixedHeight(m.fieldHeight);
    QFont font(QStringLiteral("wenquanyi"));
    font.setPixelSize(m.fieldFont);

    titleLabel = new QLabel(title, this);
    titleLabel->setFont(font);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = titleLabel->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    titleLabel->setPalette(pal);

    dateEdit = new QDateEdit(this);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    timeEdit = new QTimeEdit(this);
    timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QAbstractSpinBox* e : {static_cast<QAbstractSpinBox*>(dateEdit), static_cast<QAbstractSpinBox*>(timeEdit)}) {
        e->setFont(font);
        e->setAlignment(Qt::AlignCenter);
        e->setFixedSize(m.dateTimeEditor);
    }
    dateEdit->setStyleSheet(ArrowSheet("QDateEdit", m.dateTimeArrow));
    timeEdit->setStyleSheet(ArrowSheet("QTimeEdit", m.dateTimeArrow));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(m.dateTimeSpacing);
    grid->setVerticalSpacing(10);
    if (m.dateTimeOneRow) {
        grid->addWidget(titleLabel, 0, 0);
        grid->addWidget(dateEdit, 0, 1);
        grid->addWidget(timeEdit, 0, 2);
    } else {
        grid->addWidget(titleLabel, 0, 0, 1, 2);
        grid->addWidget(dateEdit, 1, 0);
        grid->addWidget(timeEdit, 1, 1);
    }
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void EditDateTime::ShowDateTime()
{
    setDateTime(AppNow());
}

void EditDateTime::setDateTime(const QDateTime& when)
{
    dateEdit->setDate(when.date());
    timeEdit->setTime(when.time());
}

QDateTime EditDateTime::m_getDateTime() const
{
    return QDateTime(dateEdit->date(), timeEdit->time());
}

bool EditDateTime::setSysDateTime()
{
    dateTime = m_getDateTime();
    const QString when = dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A clock left unchanged must not pass for a set one: the operator is told, and the
    // record says so, instead of the hardware clock being set from the old time.
    const int dateCode = RunClockCommand(QStringLiteral("date"), {QStringLiteral("-s"), when});
    const int hwCode = dateCode == 0 ? RunClockCommand(QStringLiteral("hwclock"), {QStringLiteral("--systohc")}) : -1;
    if (dateCode == 0 && hwCode == 0)
        return true;
    LOG(ERROR) << "setting the clock to " << when.toStdString() << " failed: date " << dateCode << ", hwclock "
               << hwCode;
    KitWindow::Record(KitTr(KitText::ClockSetRecord).arg(when));
    if (gpWarnBox) {
        gpWarnBox->setText(KitTr(KitText::ClockSetFailed));
        ExecDialog(gpWarnBox);
    }
    return false;
}

EditDateTime::ClockCommand EditDateTime::SetClockCommand(ClockCommand command)
{
    return std::exchange(clockCommand(), std::move(command));
}
