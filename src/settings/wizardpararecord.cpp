// The settings screen's operation-record page: the day list and the chosen day's table.
#include "settings/wizardparawidget.h"

#include "core/appclock.h"
#include "core/recordstore.h"
#include "records/recordviewer.h"
#include "vision/imageglobals.h"

#include <QHeaderView>
#include <QListWidget>
#include <QSqlTableModel>
#include <QStyle>
#include <QTableView>

namespace {

constexpr int kRecordPage = 5;
const QString kRecordFolder = QStringLiteral("./RECORD");
const QString kTodayConnection = QStringLiteral("dbRecord");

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
    if (!item)
        return;
    QSqlDatabase db;
    if (ControlAs<QListWidget>("recordDates")->currentRow() == 0) {
        db = QSqlDatabase::database(kTodayConnection, false);
        if (db.isValid() && !db.isOpen())
            db.open();
    } else {
        if (!OpenRecordArchive(recordDb, QDir(kRecordFolder), item->text()))
            return;
        db = recordDb;
    }
    recordModel = RecordDayModel(db, this);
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
