#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class ColorButton;
class QGridLayout;
class QLabel;
class WizardParaWidget;

// The read-only display of the delivered hardware: the entries of "conf.txt" on page 1
// and of "confnext.txt" on page 2, read once when the screen is built. The only live
// value is page 1's camera count. Opened from the settings screen's Advanced page; its
// confirm goes back there.
class HardwareConfigurationWidget : public QWidget {
    Q_OBJECT
public:
    HardwareConfigurationWidget(QWidget* mainWindow, WizardParaWidget* settings);

    // Fills list from "conf.txt" (empty when it does not open).
    void loadConfiguration(QList<QPair<QString, QString>>& list);
    // Fills list from "confnext.txt"; true when it opened.
    bool loadConfigurationnext(QList<QPair<QString, QString>>& list);

    int PageShown() const { return pageShown; }
    QWidget* Page(int page) const { return page == 1 ? page1 : page2; }
    ColorButton* NextPageButton(int page) const { return page == 1 ? nextButton1 : nextButton2; }
    ColorButton* ConfirmButton(int page) const { return page == 1 ? confirmButton1 : confirmButton2; }
    QLabel* CountLabel(int page) const { return page == 1 ? countLabel1 : countLabel2; }

private slots:
    void slotConfirm();
    void slotNextpage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One page: a key and a value label per entry, then the confirm and next-page
    // buttons below the last entry, in the columns given.
    QWidget* BuildPage(const QList<QPair<QString, QString>>& entries, int spacing, int nextColumn,
                       ColorButton** confirm, ColorButton** next, QLabel** count, QGridLayout** grid);

    WizardParaWidget* settings;
    ColorButton* confirmButton1 = nullptr;
    ColorButton* nextButton1 = nullptr;
    ColorButton* confirmButton2 = nullptr;
    ColorButton* nextButton2 = nullptr;
    int pageShown = 1;
    QWidget* page1 = nullptr;
    QWidget* page2 = nullptr;
    QLabel* countLabel1 = nullptr;
    QLabel* countLabel2 = nullptr;
    QGridLayout* grid1 = nullptr;
    QGridLayout* grid2 = nullptr;
};
