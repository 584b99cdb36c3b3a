#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QDateEdit;
class QLabel;
class QTimeEdit;

// A titled date and time field that can also set the system and hardware clocks.
class EditDateTime : public QWidget {
    Q_OBJECT
public:
    EditDateTime(const QString& title, QWidget* parent);

    // Loads the current date and time into the editors.
    void ShowDateTime();
    QDateTime m_getDateTime() const;
    void setDateTime(const QDateTime& when);
    // Sets the system clock, then the hardware clock, to the edited date and time.
    // A clock that could not be set is recorded and shown to the operator; returns
    // whether both were set.
    bool setSysDateTime();

    QDateEdit* dateEditor() const { return dateEdit; }
    QTimeEdit* timeEditor() const { return timeEdit; }

    // Runs one clock command (the host seam by default); returns its exit code.
    using ClockCommand = std::function<int(const QString& program, const QStringList& args)>;
    static ClockCommand SetClockCommand(ClockCommand command);

private:
    QDateEdit* dateEdit;
    QTimeEdit* timeEdit;
    QLabel* titleLabel;
    QDateTime dateTime;
};
