#pragma once

#include <QAbstractSlider>

class ColorButton;
class Edit;

// The region parameter panel's slider: a painted track with a fill and a handle, a
// value box that opens the numeric keypad, and +1/-1 buttons. The caption is the
// object name.
class Slider : public QAbstractSlider {
    Q_OBJECT
public:
    Slider(int min, int max, int pageStep, int value, QWidget* parent, const QString& objectName);

    void Reset(int min, int max, int pageStep, int value, const QString& objectName);

    // Geometry of the last resize and paint (for tests and hit-testing).
    int TrackWidth() const { return trackWidth; }
    int FillOffset() const { return fillOffset; }
    int FillSpan() const { return fillSpan; }
    int FillWidth() const;
    QRect HandleRect() const;
    int TrackX() const;
    Edit* ValueEdit() const { return valueEdit; }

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
    void EndEntry();

    ColorButton* plusButton;
    ColorButton* minusButton;
    Edit* valueEdit;
    int trackWidth = 0;
    int fillOffset = 0;
    int fillSpan = 0;
    int handleX = 0, handleY = 0, handleW = 0, handleH = 0;
    int dragX = -1, dragY = -1;
    // A typed number outside the range waits for the end of the entry.
    bool entryPending = false;
    qint64 pendingValue = 0;
};
