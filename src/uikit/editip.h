#pragma once

#include <QColor>
#include <QWidget>

class Edit;
class QHBoxLayout;
class QLabel;

// A titled IPv4 address field of four octet edits.
class EditIP : public QWidget {
    Q_OBJECT
public:
    EditIP(const QString& title, QWidget* parent);

    void setGeometry(int x, int y, int w, int h);
    QString getTextIP();
    void setTextIP(const QString& address);
    void setTitleColor(QColor color);
    Edit* octet(int n) const { return octets[n]; }

signals:
    void textchange(const QString& address);

public slots:
    void SlotTextChg_0(const QString& text) { OctetChanged(0, text); }
    void SlotTextChg_1(const QString& text) { OctetChanged(1, text); }
    void SlotTextChg_2(const QString& text) { OctetChanged(2, text); }
    void SlotTextChg_3(const QString& text) { OctetChanged(3, text); }
    void SlotPressDot_0() { DotPressed(0); }
    void SlotPressDot_1() { DotPressed(1); }
    void SlotPressDot_2() { DotPressed(2); }

private:
    void OctetChanged(int n, const QString& text);
    void DotPressed(int n);

    QLabel* titleLabel;
    QLabel* dots[3];
    Edit* octets[4];
    QHBoxLayout* row;
    QColor titleColor = Qt::yellow;
    QString text;
};
