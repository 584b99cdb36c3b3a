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
    // An item that is not offered is shown when it is the current one but can be neither
    // picked from the list nor reached by stepping through the items.
    void setItemOffered(int index, bool offered);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* popupView;
};
