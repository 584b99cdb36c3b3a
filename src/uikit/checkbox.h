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
    // A caption wider than the box takes the kit's narrower size rather than being cut, and
    // one still too wide goes onto two lines where the box has their height.
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitCaption();
    static QString TwoLines(const QFontMetrics& metrics, const QString& caption);
    bool fitting = false;
    QString wrappedFrom;  // the caption as given, while it is shown on two lines
    QString wrapped;
};
