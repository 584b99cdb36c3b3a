#include "records/statisticswidget.h"

#include "camera/cameraglobals.h"
#include "core/busywait.h"
#include "core/catalogue.h"
#include "records/camerastatisticswidget.h"
#include "records/resstatisticsarchive.h"
#include "records/resstatisticsparam.h"
#include "records/statisticstexts.h"
#include "records/storeread.h"
#include "uikit/colorbutton.h"
#include "vision/imageglobals.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSqlError>
#include <QSqlQuery>

#include <glog/logging.h>

#include <algorithm>

namespace {

const QString kListConnection = QStringLiteral("dbListRes");
const QString kDayFile = QStringLiteral("ResStatistics.db");
const QString kTable = QStringLiteral("resstatistics");
// "Results since the start only: the day's stored counts wait for %1, held by another program"
constexpr int kSinceStartEntry = 1042;

QString TabStyle()
{
    return QStringLiteral("QTabBar::tab{width: %1px; height: %2px; font-size: %3px;}")
        .arg(StatisticsPx(150))
        .arg(StatisticsPx(50))
        .arg(StatisticsPx(25));
}

}  // namespace

StatisticsWidget::StatisticsWidget(QWidget* parent) : QWidget(parent)
{
    // 1920 x 1080 centred on the screen; scaled to fit a smaller one.
    const int w = StatisticsPx(1920);
    const int h = StatisticsPx(1080);
    setWindowFlags(Qt::FramelessWindowHint);
    setGeometry(gShowW / 2 - w / 2, gShowH / 2 - h / 2, w, h);

    const QSize tabSize(StatisticsPx(1738), StatisticsPx(980));
    tabWidget = new QTabWidget;
    tabWidget->setFixedSize(tabSize);
    tabWidget->setStyleSheet(TabStyle());
    const int cameras = std::clamp(numCamera, 0, 8);
    for (int i = 0; i <= cameras; ++i) {
        tabs[i] = new CamereaTabWidget((i + 8) % 9, tabWidget);
        tabs[i]->setFixedSize(tabSize);
        tabs[i]->setStyleSheet(TabStyle());
        tabWidget->addTab(tabs[i], i == 0 ? QString::fromUtf8(StatisticsText::kAllCameras)
                                          : QString::fromUtf8(StatisticsText::kCameraTab).arg(i));
    }

    list = new QListWidget;
    list->setFixedHeight(StatisticsPx(980));
    // The list takes what the tabs leave; its scroll area would otherwise ask for more
    // than that on the smallest screens.
    list->setMinimumWidth(StatisticsPx(100));
    QFont font(QStringLiteral("wqy-microhei"));
    // Scaled with the list's width, so that a date still fits on a small panel.
    font.setPointSizeF(std::max(7.0, 10.0 * StatisticsScale()));
    list->setFont(font);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(list, &QListWidget::itemClicked, this, &StatisticsWidget::UpdateRecord);

    btnReturn = new ColorButton(LanStr(58), this, 3);
    btnReturn->setFixedSize(StatisticsPx(300), StatisticsPx(50));
    connect(btnReturn, &QPushButton::clicked, this, &StatisticsWidget::SlotConfirm);
    btnExport = new ColorButton(LanStr(326), this, 3);
    btnExport->setFixedSize(StatisticsPx(300), StatisticsPx(50));
    connect(btnExport, &QPushButton::clicked, this, &StatisticsWidget::SlotExportData);

    // Left of Return, below the tabs, in lines as wide as the room there.
    line = new QLabel(this);
    line->setFont(font);
    line->setStyleSheet(QStringLiteral("color:red;"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->setFixedWidth(StatisticsPx(680));
    line->hide();

    auto* grid = new QGridLayout(this);
    const int margin = StatisticsPx(10);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->addWidget(list, 0, 0, 15, 1, Qt::AlignTop);
    grid->addWidget(tabWidget, 0, 1, 15, 10, Qt::AlignTop);
    grid->addWidget(btnExport, 15, 0, 1, 11, Qt::AlignRight);
    grid->addWidget(btnReturn, 15, 1, 1, 11, Qt::AlignCenter);
    grid->addWidget(line, 15, 1, 1, 11, Qt::AlignLeft);

    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kListConnection);
    // An archived day is only read: one deleted since the listing is not created empty.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));

    if (gpResStatisticsParam) {
        gpResStatisticsParam->resultAdded = [this] { checkUpdate(); };
        gpResStatisticsParam->dayChanged = [this] { updateList(); };
    }
}

StatisticsWidget::~StatisticsWidget()
{
    if (gpResStatisticsParam) {
        gpResStatisticsParam->resultAdded = {};
        gpResStatisticsParam->dayChanged = {};
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kListConnection);
}

CamereaTabWidget* StatisticsWidget::cameraTab(int index) const
{
    return index >= 0 && index < 9 ? tabs[index] : nullptr;
}

void StatisticsWidget::Open()
{
    show();
    raise();
    activateWindow();
}

void StatisticsWidget::showEvent(QShowEvent* event)
{
    // The day is checked as the export checks it, so that after 08:00 the screen shows
    // the new day even before its first result, and the ended day among the archived;
    // and the day's stored counts are read now when the file lets them, not at the retry.
    if (gpResStatisticsParam) {
        gpResStatisticsParam->checkDate();
        gpResStatisticsParam->ReadStoredCounts();
    }
    updateList();
    QWidget::showEvent(event);
}

void StatisticsWidget::updateList()
{
    list->clear();
    list->addItem(gpResStatisticsParam ? gpResStatisticsParam->m_date : QString());
    const QStringList days = gpResStatisticsParam ? gpResStatisticsParam->ArchivedDaysShown() : ArchivedStatisticsDays();
    for (auto day = days.crbegin(); day != days.crend(); ++day)
        list->addItem(*day);
    list->setCurrentRow(0);
    UpdateRecord(list->item(0));
}

void StatisticsWidget::showToday()
{
    ResStatisticsParam* store = gpResStatisticsParam;
    if (!store)
        return;
    store->m_countShow = store->m_countAll;
    store->m_countShowRead = true;
    store->clcCount();
}

QString StatisticsWidget::showEndedDay(const QString& day)
{
    ResStatisticsParam* store = gpResStatisticsParam;
    const auto shown = [store](const CountAllCamera* counts) {
        if (!store)
            return;
        if (counts)
            store->m_countShow = *counts;
        else
            initStuCountAllCamera(store->m_countShow);
        store->m_countShowRead = counts != nullptr;
        store->clcCount();
    };
    // A day that waits for its archive has no file of its own yet: it is the store's.
    // Its counts are all of the day's unless the day file was held since the start; a
    // tap tries that read again, without waiting.
    if (store && store->WaitingDays().contains(day)) {
        store->ReadStoredCounts();
        const CountAllCamera* counts = store->WaitingDayCounts(day);
        shown(counts);
        return counts ? QString() : StoreReadLine(kDayFile, kTable, StoreReadFault::Held);
    }
    // Read on the screen's thread, which also drives the machine's outputs: a file
    // another program holds is not waited for; the next tap tries again.
    db.close();
    db.setDatabaseName(ArchivedStatisticsFile(day));
    QSqlError error;
    bool read = db.open();
    if (!read) {
        error = db.lastError();
    } else if (store) {
        const NoWaitForHeld noWait(db);
        read = store->setFindCount(QSqlQuery(db), &error);
    }
    if (read)
        return {};
    shown(nullptr);
    const QString file = QStringLiteral("ResStatistics/%1.db").arg(day);
    const StoreReadFault fault = StoreReadFaultOf(error);
    LOG(WARNING) << "statistics: the day " << day.toStdString() << " does not read (" << error.text().toStdString()
                 << ")";
    return StoreReadLine(file, kTable, fault == StoreReadFault::None ? StoreReadFault::Unreadable : fault);
}

void StatisticsWidget::showDayLine(const QString& unread)
{
    const ResStatisticsParam* store = gpResStatisticsParam;
    QString text = unread;
    if (text.isEmpty() && shownRow == 0 && store && !store->CurrentDayWhole())
        text = LanStr(kSinceStartEntry).arg(kDayFile);
    if (!text.isEmpty()) {
        line->setText(text);
        // As many lines as the text takes in the language shown.
        line->setMinimumHeight(line->heightForWidth(line->width()));
    }
    line->setVisible(!text.isEmpty());
}

void StatisticsWidget::refreshPage()
{
    if (auto* tab = qobject_cast<CamereaTabWidget*>(tabWidget->currentWidget()))
        tab->updateData();
}

void StatisticsWidget::UpdateRecord(QListWidgetItem* item)
{
    const int row = list->row(item);
    if (row < 0)
        return;
    // A day that does not read is selected all the same: its figures are left empty
    // under the line that says why, never shown as a day without results.
    QString unread;
    if (row == 0)
        showToday();
    else
        unread = showEndedDay(item->text());
    shownRow = row;
    showDayLine(unread);
    refreshPage();
}

void StatisticsWidget::checkUpdate()
{
    if (shownRow != 0)
        return;
    showToday();
    showDayLine();
    refreshPage();
}

void StatisticsWidget::SlotConfirm()
{
    hide();
}
