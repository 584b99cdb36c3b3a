#pragma once

#include <QLabel>

// A picture that reports a press with the left button.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QPixmap& pixmap);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
