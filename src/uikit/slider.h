#pragma once

#include "uikit/edit.h"

#include <QAbstractSlider>

class ColorButton;

// The region parameter panel's slider: a painted track with a fill and a handle, a
// value box that opens the numeric keypad, and +1/-1 buttons. The caption is the
// object name. A number typed on the keypad shows in the value box as typed and becomes
// the value as EditBox's does; the +1/-1 buttons and a drag of the handle first store
// the open entry, then step or drag from it.
class Slider : public QAbstractSlider, public NumberField {
    Q_OBJECT
public:
    Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& objectName);

    // The program shows another value (the panel laid out for a region): an open entry
    // is dropped, never stored, as the value is not the operator's.
    void Reset(int min, int max, int pageStep, int value, const QString& objectName);

    // Geometry of the last resize and paint (for tests and hit-testing).
    int TrackWidth() const { return trackWidth; }
    int FillOffset() const { return fillOffset; }
    int FillSpan() const { return fillSpan; }
    int FillWidth() const;
    QRect HandleRect() const;
    int TrackX() const;
    Edit* ValueEdit() const { return valueEdit; }
    // What the value box shows.
    QString ShownText() const;
    // The font the value box shows a text in.
    QFont ValueFont(const QString& text) const;
    QRect ValueBox() const;

    // Keypad entry (the numeric keypad calls these for the value box).
    void BeginEntry() override;
    void TypeDigit(int digit) override;
    void EraseDigit() override;
    void EndEntry() override;

public slots:
    void Add();
    void Sub();
    void SetText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Keyed();
    // The entry is over without a value to store.
    void DropEntry();

    ColorButton* plusButton;
    ColorButton* minusButton;
    Edit* valueEdit;
    int trackWidth = 0;
    int fillOffset = 0;
    int fillSpan = 0;
    int handleX = 0, handleY = 0, handleW = 0, handleH = 0;
    int dragX = -1, dragY = -1;
    NumberEntry entry{TypedNumber(0, 0, 0, 1)};
};
