#pragma once

#include <QCheckBox>

// The settings screens' check box: yellow caption, large indicator for the finger.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const QString& text);

    int value() const { return isChecked() ? 1 : 0; }
    void setValue(int v) { setChecked(v != 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
