#pragma once

#include <QByteArray>
#include <QDialog>
#include <QWidget>

class EditDateTime;
class QListView;
class QProcess;
class QSqlTableModel;
class QStringListModel;
class QTableView;

// The cycle-time viewer: the days of the cycle-time store on the left, the cycles of
// the chosen day on the right, Export to take a range of days to the removable disk.
// It reads days through the store's read-only viewer connection, so cycles recorded
// meanwhile still go to "DetectCycle.db".
class DetectCycleWidget : public QWidget {
    Q_OBJECT
public:
    explicit DetectCycleWidget(QWidget* parent);
    ~DetectCycleWidget() override;

    // The one viewer of the program, made on first use and shown on the current day at
    // every call after that.
    static DetectCycleWidget* ShowShared();

    void bindSql(QString name);
    QString getStyle() const;
    // The day file the table shows.
    QString shownFile() const { return shown; }
    QStringListModel* dayModel() const { return days; }
    QSqlTableModel* tableModel() const { return model; }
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
    void showToday();
    void toolEnded();
    void finishExport(const QString& file);
    void tell(const QString& text);

    QListView* dayList;
    QStringListModel* days;
    QTableView* table;
    QSqlTableModel* model = nullptr;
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
