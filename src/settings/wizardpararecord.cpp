// The settings screen's operation-record page: the day list and the chosen day's table.
#include "settings/wizardparawidget.h"

#include "core/appclock.h"
#include "core/recordstore.h"
#include "records/dayrowsmodel.h"
#include "records/readfaultline.h"
#include "records/recordviewer.h"
#include "records/storeread.h"
#include "vision/imageglobals.h"

#include <QHeaderView>
#include <QListWidget>
#include <QStyle>
#include <QTableView>

namespace {

constexpr int kRecordPage = 5;
const QString kRecordFolder = QStringLiteral("./RECORD");
const QString kTodayConnection = QStringLiteral("dbRecord");
const QString kTodayFile = QStringLiteral("RECORD.db");
const QString kRecordTable = QStringLiteral("RECORD");

}  // namespace

void WizardParaWidget::SlotToRecord()
{
    if (curPage == kRecordPage)
        return;
    auto* days = ControlAs<QListWidget>("recordDates");
    days->clear();
    days->addItems(RecordDays(RecordFileDate(QDir::current(), AppNow().date()), QDir(kRecordFolder)));
    days->setCurrentRow(0);
    UpdateRecord(days->item(0));
    curPage = kRecordPage;
    DoChangePage();
}

void WizardParaWidget::UpdateRecord(QListWidgetItem* item)
{
    auto* table = ControlAs<QTableView>("recordTable");
    table->setModel(nullptr);
    delete recordModel;
    recordModel = nullptr;
    ShowReadFault(table, QString());
    if (!item)
        return;
    // Read on the screen's thread, which drives the outputs too: a file another program
    // holds is never waited for, and what does not read is said, naming the file.
    const bool today = ControlAs<QListWidget>("recordDates")->currentRow() == 0;
    const QString file = today ? kTodayFile : QStringLiteral("RECORD/%1.db").arg(item->text());
    QSqlDatabase db;
    if (today) {
        db = QSqlDatabase::database(kTodayConnection, false);
        if (db.isValid() && !db.isOpen())
            db.open();
    } else if (OpenRecordArchive(recordDb, QDir(kRecordFolder), item->text())) {
        db = recordDb;
    }
    auto* model = RecordDayModel(db, this);
    if (model->fault() != StoreReadFault::None) {
        ShowReadFault(table, StoreReadLine(file, kRecordTable, model->fault()));
        delete model;
        return;
    }
    recordModel = model;
    // A later page (the operator scrolls) that meets the file held says so too; the rows
    // shown stay, and the next scroll tries again.
    connect(model, &DayRowsModel::faultChanged, table, [table, file](StoreReadFault fault) {
        ShowReadFault(table, fault == StoreReadFault::None ? QString() : StoreReadLine(file, kRecordTable, fault));
    });
    table->setModel(recordModel);
    table->verticalHeader()->hide();
    FitRecordColumns(table);
}

void WizardParaWidget::FitRecordColumns(QTableView* table)
{
    // Time and user whole, in the language in force: as wide as the header, the day's
    // texts and every user level's name; the content takes the rest.
    const QStyle* style = table->style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int cellPad = 2 * textMargin + (table->showGrid() ? 1 : 0);
    const QFontMetrics metrics(table->font());
    for (int column : {0, 1}) {
        table->resizeColumnToContents(column);
        int need = table->columnWidth(column);
        if (column == 1) {
            for (int level = 0; level <= 2; ++level)
                need = std::max(need, metrics.horizontalAdvance(RecordLevelText(level)) + cellPad);
        }
        table->setColumnWidth(column, need);
    }
    table->horizontalHeader()->setStretchLastSection(true);
}
