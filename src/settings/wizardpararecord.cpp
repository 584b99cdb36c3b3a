// The settings screen's operation-record page: the day list and the chosen day's table.
#include "settings/wizardparawidget.h"

#include "core/appclock.h"
#include "records/recordviewer.h"
#include "vision/imageglobals.h"

#include <QHeaderView>
#include <QListWidget>
#include <QSqlTableModel>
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
    days->addItems(RecordDays(AppNow().date(), QDir(kRecordFolder)));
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
    const bool small = gShowW <= 1024;
    const int widths[3] = {small ? 70 : 120, small ? 65 : 125, small ? 405 : 1330};
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, widths[column]);
}
