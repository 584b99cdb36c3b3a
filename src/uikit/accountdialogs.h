#pragma once

#include <QDialog>

class CheckBox;
class Edit;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The look the five account dialogs share: a grey title bar with Cancel and Confirm
// (acting on press), a message line in blue for prompts and successes and in red for
// errors, and fields typed on the numeric keypad.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* MessageLabel() const { return messageLabel; }
    QPushButton* ConfirmButton() const { return confirmButton; }
    QPushButton* CancelButton() const { return cancelButton; }
    // True while the message line shows an error.
    bool ShowsError() const { return showsError; }

    // How long a success stays on show before the dialog closes (500 ms); tests shorten it.
    static int SetCloseDelay(int ms);

protected:
    AccountDialog(QWidget* parent, QSize size, const QString& sheet);

    // The title bar: title, stretch, Cancel, Confirm.
    QWidget* MakeTitleBar(const QString& title, int fontSize, QMargins margins, int width);
    Edit* MakeField(int entry, bool password);
    void ShowPrompt(const QString& text);
    void ShowError(const QString& text);
    // Shows the store's message; closes the dialog as accepted half a second later.
    void ShowSuccess(const QString& text);
    // A store operation's outcome: success, a refusal, or a database that could not be
    // written (which the message box tells as well).
    void ShowOutcome(bool ok, const QString& text);
    // Empties a field and brings its hint back.
    static void ResetField(Edit* field, int hintEntry);

    QLabel* titleLabel = nullptr;
    QLabel* messageLabel = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    bool showsError = false;
};

// A dialog with fields typed on the keypad: a release on the dialog closes the keypad;
// hiding takes the focus off the current field.
class AccountFieldDialog : public AccountDialog {
    Q_OBJECT
protected:
    using AccountDialog::AccountDialog;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

class AddUserDialog : public AccountFieldDialog {
    Q_OBJECT
public:
    explicit AddUserDialog(QWidget* parent);
    void Initialize();

    Edit* nameEdit;
    Edit* passwordEdit;
    Edit* againEdit;
    QRadioButton* technicianRadio;
    QRadioButton* operatorRadio;

public slots:
    void okBtnPressed();

protected:
};

class ChangePsdDialog : public AccountFieldDialog {
    Q_OBJECT
public:
    explicit ChangePsdDialog(QWidget* parent);
    void Initialize();

    QLabel* oldLabel;
    QLabel* newLabel;
    QLabel* againLabel;
    Edit* oldEdit;
    Edit* newEdit;
    Edit* againEdit;

public slots:
    void confirmBtnPressed();

protected:
};

class ChangeUserDialog : public AccountFieldDialog {
    Q_OBJECT
public:
    explicit ChangeUserDialog(QWidget* parent);
    void Initialize();

    QComboBox* userBox;
    Edit* passwordEdit;

public slots:
    void okBtnPressed();

protected:
};

class DeleteUserDialog : public AccountDialog {
    Q_OBJECT
public:
    explicit DeleteUserDialog(QWidget* parent);
    void Initialize();

    QComboBox* userBox;

public slots:
    void okBtnPressed();
};

class AllocateDialog : public AccountDialog {
    Q_OBJECT
public:
    explicit AllocateDialog(QWidget* parent);
    void Initialize();

    QLabel* technicianLabel;
    QLabel* operatorLabel;
    CheckBox* technicianBoxes[7];
    CheckBox* operatorBoxes[7];

public slots:
    void confirmBtnPressed();
};

extern AddUserDialog* adduserdlg;
extern ChangePsdDialog* changepsddlg;
extern ChangeUserDialog* changeuserdlg;
extern AllocateDialog* allocatedlg;
extern DeleteUserDialog* deleteuserdlg;

// The five dialogs, once, without parent.
void CreateAccountDialogs();
