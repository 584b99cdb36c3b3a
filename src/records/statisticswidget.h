#pragma once

#include <QSqlDatabase>
#include <QWidget>

class CamereaTabWidget;
class ColorButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QTabWidget;

// The statistics screen: the production days on the left (today first, then the
// archived days newest first), a tab per camera plus one for all cameras, each with a
// page per stage plus one for all stages; Return hides it, Export takes every day to the
// removable disk as a workbook. It shows the statistics store's shown record and decides
// what that holds: today's live counts, refreshed with every result, or an archived day.
// Made once by the main window when statistics are on, without parent; GUI thread only.
class StatisticsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsWidget(QWidget* parent);
    ~StatisticsWidget() override;

    // Shows the screen on top (the main screen's statistics button).
    void Open();

    // Rebuilds the day list and shows today (also after the store's day roll-over).
    void updateList();
    // After every counted result: refreshes the page shown while today is selected.
    void checkUpdate();

    QTabWidget* cameraTabs() const { return tabWidget; }
    CamereaTabWidget* cameraTab(int index) const;
    QListWidget* dayList() const { return list; }
    ColorButton* returnButton() const { return btnReturn; }
    ColorButton* exportButton() const { return btnExport; }
    // The line under the day shown, when there is one: over the current day while its
    // stored counts are unread (its figures are only the results since the start); over a
    // day that did not read, what kept it from reading (its figures are left empty).
    QLabel* dayLine() const { return line; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void UpdateRecord(QListWidgetItem* item);
    void SlotConfirm();
    void SlotExportData();

private:
    void showToday();
    // Fills the shown record with an ended day; the line that says why not when it cannot.
    QString showEndedDay(const QString& day);
    void refreshPage();
    void showDayLine(const QString& unread = QString());

    QTabWidget* tabWidget;
    CamereaTabWidget* tabs[9] = {};
    QListWidget* list;
    ColorButton* btnReturn;
    ColorButton* btnExport;
    QLabel* line;
    QSqlDatabase db;  // "dbListRes": the archived day shown
    int shownRow = 0; // the day list's entry whose figures the pages show
};
