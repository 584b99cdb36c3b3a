#pragma once

#include <QByteArray>
#include <QDialog>
#include <QWidget>

class DayRowsModel;
class EditDateTime;
class QListView;
class QProcess;
class QStringListModel;
class QTableView;

// The cycle-time viewer: the days of the cycle-time store on the left, the cycles of
// the chosen day on the right, Export to take a range of days to the removable disk.
// It reads days through the store's read-only viewer connection, so cycles recorded
// meanwhile still go to "DetectCycle.db". It never waits for a day file another program
// holds: what does not read is said over the table, naming the file, and the next tap
// on the day tries again.
class DetectCycleWidget : public QWidget {
    Q_OBJECT
public:
    explicit DetectCycleWidget(QWidget* parent);
    ~DetectCycleWidget() override;

    // The one viewer of the program, made on first use and shown on the current day at
    // every call after that.
    static DetectCycleWidget* ShowShared();

    void bindSql(QString name);
    // The store's days listed anew and the day DetectCycle.db holds shown.
    void showToday();
    QString getStyle() const;
    // The day file the table shows.
    QString shownFile() const { return shown; }
    QStringListModel* dayModel() const { return days; }
    // The rows shown; null while the day file does not read.
    DayRowsModel* tableModel() const { return model; }
    QTableView* tableView() const { return table; }
    // The export tool still runs; a second export waits for its end.
    bool exporting() const { return tool != nullptr; }

public slots:
    void listDataChanged(const QModelIndex& index);
    void closeAction();
    void exportData();
    // Reads the export tool's output. It runs inside the tool's signal and only takes
    // note of the report: the move to the disk and the boxes follow from the event loop.
    void receive();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toolEnded();
    void finishExport(const QString& file);
    void tell(const QString& text);

    QListView* dayList;
    QStringListModel* days;
    QTableView* table;
    DayRowsModel* model = nullptr;
    QString shown;
    QProcess* tool = nullptr;
    QByteArray toolOutput;
    bool reported = false;
};

// The range dialog of the cycle-time export.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent);
    EditDateTime* startField() const { return start; }
    EditDateTime* endField() const { return end; }

public slots:
    // Writes "sql.txt" and closes as accepted; an end before the start is refused and
    // the dialog stays open.
    void acceptedDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditDateTime* start;
    EditDateTime* end;
};

// The title strip and background both windows paint.
void PaintCycleWindow(QWidget* window, const QString& title);
