#pragma once

#include <QDialog>
#include <QString>

// The box of a start that waits for a store another program holds: it names the file
// and says that the start waits, in all three languages at once (the language setting
// lies in the store being waited for). It has no button: it goes when the file is free.
class HeldStoreBox : public QDialog {
    Q_OBJECT
public:
    explicit HeldStoreBox(QWidget* parent = nullptr);

    // The box's text for file.
    static QString TextFor(const QString& file);
    void SetFile(const QString& file);
    QString text() const { return message; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString message;
};
