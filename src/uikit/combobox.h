#pragma once

#include <QComboBox>

class QListView;

// The drop-down of the settings and camera screens: never takes the focus and reports
// every press as clicked(); its popup item height is set by a style sheet.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent);

    void setItemHeight(int height);
    void setItemWidth(int width);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* popupView;
};
