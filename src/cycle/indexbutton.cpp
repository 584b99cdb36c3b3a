/*
 * Builds the button column once, then switches its parts on and off from a single visibility
 * record that BarVisibility derives from a mode, the expanded flag and the settings. The
 * constructor ends with ShowHide and the filling of the snapshot list, as both need the widgets
 * made before them. Later a press on a camera view enters through ViewPressed, which restarts the
 * hide timer and shows or expands the bar. Showing passes through showEvent, which sets the flag
 * and calls ShowHide again; a press in the logo area flips the flag.
 */
#include "cycle/indexbutton.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "cycle/buttonbarrules.h"
#include "core/cycleglobals.h"
#include "cycle/darorodava.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "vision/imageglobals.h"

namespace {

// The settings in force, or the new-record values when there are none (pictures).
const WizardPara& Settings()
{
    static const WizardPara defaults;
    // The pointer is tested on each call, so settings loaded after the bar was built are used from
    // then on.
    return gpWPara ? *gpWPara : defaults;
}

}  // namespace

IndexButton::IndexButton(DaRoRodava* parent) : QWidget(parent)
{
    const auto button = [this](int entry, int w = 240) {
        auto* b = new ColorButton(LanStr(entry), this, 4);
        b->setFixedSize(w, 83);
        return b;
    };
    btnStartStop = button(127);
    btnSkip = button(573);
    const WizardPara& p = Settings();
    // Caption 650 goes with a trigger setting of exactly 1, 651 with any other value;
    // ReSetCaptureMode must make the same choice.
    btnCaptureMode = button(p.enable_ext_trigger == 1 ? 650 : 651);
    hideTimer = new QTimer(this);
    connect(hideTimer, &QTimer::timeout, this, &IndexButton::SlotShowHideTimeout);

    logoLabel = new QLabel(this);
    logoLabel->setFixedSize(230, 110);
    logoLabel->setScaledContents(true);
    // The first file found wins, so the bmp goes before the png. Both paths are relative to the
    // working directory; with neither there the label stays empty but keeps its 110 pixels.
    for (const char* file : {"./images/logo2.bmp", "./images/logo2.png"}) {
        if (QFileInfo::exists(QString::fromLatin1(file))) {
            logoPixmap = new QPixmap(QString::fromLatin1(file));
            logoLabel->setPixmap(*logoPixmap);
            break;
        }
    }
    btnReTrain = button(129);
    btnAdjustArea = button(130);
    btnHelp = button(111);
    btnSystemPara = button(215);
    btnReturn = button(126);
    btnAccount = button(604);
    // The flag is read only here. Without statistics the pointer stays null, so later uses test
    // the pointer, not the flag.
    if (gisUseStatistics)
        btnStatistics = button(541);
    btnMuliManualTrig = button(516, 140);
    comboManualTrig = new ComboBox(this);
    comboManualTrig->setFixedSize(100, 83);
    QFont comboFont(QStringLiteral("wqy-microhei"));
    comboFont.setPixelSize(33);
    comboManualTrig->setFont(comboFont);
    comboManualTrig->setItemHeight(73);
    btnManualTrig0 = button(131);
    btnManualTrig1 = button(132);

    // Widgets stand from top to bottom in the order they are added. A box layout gives hidden
    // widgets no room, so the buttons below one that ShowHide turns off move up.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    // Keeps the layout from setting the bar's minimum size from its rows: the snapshot row alone
    // takes 140 + 1 + 100 = 241 pixels, the bar is 240 wide.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->addWidget(logoLabel);
    for (QWidget* w : {static_cast<QWidget*>(btnReturn), static_cast<QWidget*>(btnStartStop),
                       static_cast<QWidget*>(btnSystemPara), static_cast<QWidget*>(btnReTrain),
                       static_cast<QWidget*>(btnAdjustArea)})
        column->addWidget(w);
    if (btnStatistics)
        column->addWidget(btnStatistics);
    column->addWidget(btnAccount);
    column->addWidget(btnSkip);
    column->addWidget(btnHelp);
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(btnMuliManualTrig);
    row->addWidget(comboManualTrig);
    column->addLayout(row);
    column->addWidget(btnManualTrig1);
    column->addWidget(btnManualTrig0);
    // The stretch takes up the free height and so pushes the capture-mode button to the lower end.
    column->addStretch(5);
    column->addWidget(btnCaptureMode);

    if (parent) {
        connect(btnReturn, &QPushButton::clicked, parent, &DaRoRodava::SlotReturn);
        connect(btnStartStop, &QPushButton::clicked, parent, &DaRoRodava::SlotStartStop);
        connect(btnSystemPara, &QPushButton::clicked, parent, &DaRoRodava::SlotSystemPara);
        connect(btnReTrain, &QPushButton::clicked, parent, &DaRoRodava::SlotReTrain);
        connect(btnAdjustArea, &QPushButton::clicked, parent, &DaRoRodava::SlotAdjustArea);
        if (btnStatistics)
            connect(btnStatistics, &QPushButton::clicked, parent, &DaRoRodava::SlotShowStatisticsWidget);
        connect(btnAccount, &QPushButton::clicked, parent, &DaRoRodava::SlotAccount);
        connect(btnSkip, &QPushButton::clicked, parent, &DaRoRodava::SlotStartSkipDetect);
        connect(btnHelp, &QPushButton::clicked, parent, &DaRoRodava::SlotHelp);
        connect(btnMuliManualTrig, &QPushButton::clicked, parent, &DaRoRodava::SlotMuliManualTrig);
        connect(btnManualTrig1, &QPushButton::clicked, parent, &DaRoRodava::SlotManualTrig1);
        connect(btnManualTrig0, &QPushButton::clicked, parent, &DaRoRodava::SlotManualTrig0);
        connect(btnCaptureMode, &QPushButton::clicked, parent, &DaRoRodava::CameraChangeTrig);
    }

    // With a screen 1280 wide the bar starts at x = 1040; the last 10 pixels of the height stay
    // free.
    setGeometry(gShowW - 240, 0, 240, gShowH - 10);
    ShowHide(0);
    ResetComboChooseManualTrig();
}

// Can hide the bar but never shows it: with v.bar true the bar's own visibility is left alone. The
// buttons are set in either case.
void IndexButton::ShowHide(int mode)
{
    const ButtonBarVisibility v = BarVisibility(mode, isExpanded, Settings());
    if (!v.bar)
        hide();
    for (QWidget* w : {static_cast<QWidget*>(btnReTrain), static_cast<QWidget*>(btnStartStop),
                       static_cast<QWidget*>(btnAdjustArea), static_cast<QWidget*>(btnHelp),
                       static_cast<QWidget*>(btnSystemPara), static_cast<QWidget*>(btnReturn)})
        w->setVisible(v.main);
    if (btnStatistics)
        btnStatistics->setVisible(v.main);
    btnAccount->setVisible(false);
    btnSkip->setVisible(v.skip);
    btnCaptureMode->setVisible(v.captureMode);
    btnManualTrig0->setVisible(v.productSnapshot);
    btnManualTrig1->setVisible(v.mouldSnapshot);
    comboManualTrig->setVisible(v.multiSnapshot);
    btnMuliManualTrig->setVisible(v.multiSnapshot);
}

void IndexButton::checkShowHide()
{
    if (isExpanded)
        return;
    isExpanded = true;
    ShowHide(1);
}

int IndexButton::CurChooseTrig() const
{
    // Counts from 0 in the order the list was filled, so 0 is the entry with text 477.
    return comboManualTrig->currentIndex();
}

void IndexButton::ResetComboChooseManualTrig()
{
    // Emptied first, so that a repeated call does not double the entries.
    comboManualTrig->clear();
    // Limits the texts to 477 to 484: a setting of 3 gives 477, 478 and 479, a negative one an
    // empty list, 12 gives eight entries.
    const int n = std::clamp(Settings().custom_detect_num, 0, 8);
    for (int i = 0; i < n; ++i)
        comboManualTrig->addItem(QStringLiteral("%1").arg(LanStr(477 + i)));
}

void IndexButton::ReSetCaptureMode()
{
    const WizardPara& p = Settings();
    if (!p.show_capture_mode)
        return;
    btnCaptureMode->setText(LanStr(p.enable_ext_trigger == 1 ? 650 : 651));
}

bool IndexButton::ViewPressed()
{
    // Starting a running timer begins its interval anew, so each press buys the full hideMs.
    hideTimer->start(hideMs);
    if (!isVisible()) {
        // Showing runs showEvent, which expands the bar, so checkShowHide is not needed on this
        // path.
        show();
        raise();
        return true;
    }
    checkShowHide();
    return false;
}

void IndexButton::SlotShowHideTimeout()
{
    hide();
    // The timer repeats; without the stop it would fire again every hideMs until the next press on
    // a view.
    hideTimer->stop();
}

void IndexButton::mousePressEvent(QMouseEvent* event)
{
    // The logo label does not take mouse presses, so they reach the bar. The limit matches the
    // label's height: y = 109 toggles, y = 110 does not.
    if (event->position().y() < logoHeight) {
        isExpanded = !isExpanded;
        ShowHide(1);
    }
    QWidget::mousePressEvent(event);
}

void IndexButton::paintEvent(QPaintEvent*)
{
}

void IndexButton::showEvent(QShowEvent* event)
{
    // A bar that was collapsed when it was hidden comes back expanded.
    isExpanded = true;
    ShowHide(1);
    QWidget::showEvent(event);
}
