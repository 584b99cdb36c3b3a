#pragma once

#include <QDialog>

class ColorButton;
class Edit;

// The one dialog that sets the login level: the settings password gives level 1, the
// service code level 2, anything else 0. The box stays open after a wrong password.
class PasswordBox : public QDialog {
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent);

    Edit* PasswordEdit() const { return passwordEdit; }
    ColorButton* ConfirmButton() const { return confirmButton; }
    ColorButton* CancelButton() const { return cancelButton; }

    // The service code in force: the fixed code without password protection, the
    // code of the current hour with it.
    static QString CurrentServiceCode();

public slots:
    void accept() override;
    void SlotTextChanged(const QString& text);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColorButton* confirmButton;
    ColorButton* cancelButton;
    Edit* passwordEdit;
    int wrongEntry = 0;
};
