#pragma once

#include <QWidget>

class ColorButton;
class ComboBox;
class DaRoRodava;
class QLabel;
class QPixmap;
class QTimer;

// The main screen's button bar along the right edge: the logo, the buttons that drive
// the main window and open its screens, the manual snapshots and the capture-mode
// switch. Every button only forwards its click to the main window; the bar decides
// which buttons show. It hides two minutes after the last touch on a camera view.
class IndexButton : public QWidget {
    Q_OBJECT
public:
    // parent null: the bar alone, its buttons connected to nothing (tests, pictures).
    explicit IndexButton(DaRoRodava* parent);

    void ShowHide(int mode);
    void checkShowHide();
    int CurChooseTrig() const;
    void ResetComboChooseManualTrig();
    void ReSetCaptureMode();
    // A press on a camera view while the main screen shows its normal or result display:
    // the hide timer restarts; a hidden bar comes back (true: the press goes no further),
    // a collapsed one expands.
    bool ViewPressed();

    static constexpr int kHideMs = 120000;
    int hideMs = kHideMs;  // tests shorten it

    ColorButton* btnStartStop;
    ColorButton* btnSkip;
    ColorButton* btnCaptureMode;
    QTimer* hideTimer;
    bool isExpanded = true;
    QPixmap* logoPixmap = nullptr;
    QLabel* logoLabel;
    ColorButton* btnReTrain;
    ColorButton* btnAdjustArea;
    ColorButton* btnHelp;
    ColorButton* btnSystemPara;
    ColorButton* btnReturn;
    ColorButton* btnAccount;
    ColorButton* btnStatistics = nullptr;  // only with statistics on
    ComboBox* comboManualTrig;
    ColorButton* btnMuliManualTrig;
    ColorButton* btnManualTrig0;
    ColorButton* btnManualTrig1;
    int logoHeight = 110;

public slots:
    void SlotShowHideTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
