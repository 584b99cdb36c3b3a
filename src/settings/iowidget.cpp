/*
 * Puts the I/O mapping on screen as a count, a switch and eight scrolling trigger rows. The rows
 * decide nothing themselves: they emit the operator's action with their row number, an IOWidget
 * slot passes it to the mapping, and Sync then shows the whole mapping again, because one action
 * can change other rows too. Sync blocks signals while it does so. accept() writes the mapping
 * into the edit copy and hands control back to the settings screen.
 */
#include "settings/iowidget.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/wizardpara.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "uikit/checkbox.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/kitmetrics.h"
#include "uikit/messagebox.h"
#include "vision/imageglobals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The order is the cut mode's value, since the combo's index goes to the mapping as the mode.
const int kCutModeEntries[IOMapping::kCutModes] = {474, 475, 523, 563, 564, 592};

// Leaves an unchanged list alone, so a Sync does not rebuild every combo. A rebuild loses the
// selection, so the caller sets the index afterwards.
void SetItems(ComboBox* combo, const QStringList& items)
{
    QStringList now;
    for (int i = 0; i < combo->count(); ++i)
        now << combo->itemText(i);
    if (now == items)
        return;
    combo->clear();
    combo->addItems(items);
}

}  // namespace

IOCheckComBO::IOCheckComBO(IOWidget* owner, const QString& text, int boxes, int rowIndex)
    : QWidget(owner), row(rowIndex)
{
    layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    // The row takes its size from its layout, so it follows the boxes that Show hides or brings
    // back.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(pal);
    if (!text.isEmpty()) {
        label = new QLabel(text, this);
        label->setFixedSize(150, 40);
        label->setFont(KitFont(28));
        label->setAlignment(Qt::AlignVCenter);
        layout->addWidget(label);
    }
    input = new ComboBox(this);
    input->setFixedSize(150, 40);
    input->setFont(KitFont(28));
    input->setItemHeight(40);
    layout->addWidget(input);
    // Places beyond the number of boxes asked for stay null, which Show checks for.
    for (int j = 0; j < boxes && j < 8; ++j) {
        checks[j] = new CheckBox(this, QString());
        checks[j]->setFixedSize(155, 40);
        layout->addWidget(checks[j]);
        // clicked reports the operator's clicks and not setChecked, so showing the mapping sends
        // nothing back through it.
        connect(checks[j], &QCheckBox::clicked, this,
                [this, j](bool on) { emit clickeCheckBox(row, j, on ? Qt::Checked : Qt::Unchecked); });
    }
    cutMode = new ComboBox(this);
    cutMode->setFixedSize(155, 40);
    cutMode->setFont(KitFont(28));
    cutMode->setItemHeight(40);
    for (int entry : kCutModeEntries)
        cutMode->addItem(LanStr(entry));
    // As wide as its longest item.
    cutMode->setFixedWidth(std::max(155, cutMode->sizeHint().width()));
    layout->addWidget(cutMode);
    // Only the operator's choices reach the mapping: the rebuilds below block them.
    connect(input, &QComboBox::activated, this, [this](int item) { emit changeTrigin(row, item); });
    connect(cutMode, &QComboBox::activated, this, [this](int mode) { emit changeCutMode(row, mode); });
}

void IOCheckComBO::Show(const IOMapping& m, int lan)
{
    const QSignalBlocker blockInput(input);
    const QSignalBlocker blockCut(cutMode);
    SetItems(input, m.InputItems(row, lan));
    // The combo counts from the first offered input: position 5 in a row offering from 3 is item
    // 2. The items have to be in place first.
    input->setCurrentIndex(m.InputPosition(row) - m.FirstOffered(row));
    cutMode->setCurrentIndex(m.CutMode(row));
    for (int j = 0; j < 8; ++j) {
        CheckBox* b = checks[j];
        if (!b)
            continue;
        const QSignalBlocker block(b);
        b->setVisible(j < m.DetectNum());
        b->setText(j < m.DetectNum() ? m.BoxCaption(j, lan) : QString());
        b->setChecked(m.Ticked(row, j));
        // The mapping decides what can be ticked; a disabled box also turns its caption grey
        // below.
        b->setEnabled(m.Enabled(row, j));
        QPalette pal = b->palette();
        pal.setColor(QPalette::WindowText, m.Enabled(row, j) ? QColor(Qt::yellow) : QColor(Qt::gray));
        b->setPalette(pal);
    }
    update();
}

IOWidget::IOWidget(WizardParaWidget* parent) : QWidget(parent), settings(parent)
{
    // As large as the settings screen lets it be: on a compact screen the trigger rows
    // are wider and taller than the screen and scroll inside their own area.
    const int w = std::min(1800, parent->width());
    const int h = std::min(950, parent->height());
    // Width alone picks the layout; a narrower parent gets the smaller fonts and places.
    compact = w < 1800;
    // Centred in the parent: a 1920 x 1080 parent puts the 1800 x 950 screen at 60, 65.
    setGeometry((parent->width() - w) / 2, (parent->height() - h) / 2, w, h);
    count = new ComboBox(this);
    count->setGeometry(compact ? QRect(20, 42, 150, 36) : QRect(40, 70, 150, 40));
    count->setFont(KitFont(compact ? 20 : 32));
    count->setItemHeight(40);
    // Seven entries for two to eight detections, so an item's index is the count less 2.
    for (int entry = 501; entry <= 507; ++entry)
        count->addItem(LanStr(entry));
    // Index 6 is eight detections, the mapping's own default. The signal is connected further
    // down, so this does not reach the mapping.
    count->setCurrentIndex(6);
    notSequential = new CheckBox(this, LanStr(593));
    notSequential->setGeometry(compact ? QRect(190, 42, 300, 36) : QRect(280, 70, 450, 40));
    grid = new QScrollArea(this);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setGeometry(compact ? QRect(10, 86, w - 20, h - 86 - 62) : QRect(30, 140, w - 60, 700));
    grid->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical{width:30px;}"));
    grid->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal{height:30px;}"));
    auto* rowsArea = new QWidget;
    for (int r = 0; r < IOMapping::kRows; ++r) {
        rows[r] = new IOCheckComBO(this, QString(), 8, r);
        // Moving a row to a new parent hides it; Sync makes the rows in use visible again.
        rows[r]->setParent(rowsArea);
        rows[r]->move(0, 70 * r);
        connect(rows[r], &IOCheckComBO::clickeCheckBox, this, &IOWidget::SlotClickCheckBox);
        connect(rows[r], &IOCheckComBO::changeTrigin, this, &IOWidget::SlotChangeTrigin);
        connect(rows[r], &IOCheckComBO::changeCutMode, this, [this](int row, int mode) {
            mapping.ChangeCutMode(row, mode);
        });
    }
    // Seven steps of 70 pixels down to the last row, plus that row's own height.
    rowsArea->resize(rows[0]->sizeHint().width(), 70 * (IOMapping::kRows - 1) + rows[0]->sizeHint().height());
    // The scroll area takes ownership of the rows area here.
    grid->setWidget(rowsArea);
    // The screen's background shows through the scrolled rows.
    grid->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the background filling of its widget on.
    rowsArea->setAutoFillBackground(false);
    resetButton = new ColorButton(LanStr(497), this, 3);
    resetButton->setGeometry(compact ? QRect(w - 350, h - 55, 160, 45) : QRect(1320, 855, 200, 75));
    confirmButton = new ColorButton(LanStr(121), this, 3);
    confirmButton->setGeometry(compact ? QRect(w - 180, h - 55, 160, 45) : QRect(1550, 855, 200, 75));
    // currentIndexChanged also fires when code sets the index, which is why Sync blocks this
    // combo.
    connect(count, &QComboBox::currentIndexChanged, this, &IOWidget::SlotChangeDetectNum);
    connect(notSequential, &QCheckBox::clicked, this, [this](bool on) { mapping.SetNotSequential(on); });
    connect(resetButton, &QPushButton::clicked, this, &IOWidget::reset);
    connect(confirmButton, &QPushButton::clicked, this, &IOWidget::accept);
    // Comes last because Sync touches every control built above.
    initIOWidget();
}

// Reloading from the record in force drops edits that were not confirmed. Without a record the
// mapping keeps what it holds.
void IOWidget::initIOWidget()
{
    if (gpWPara)
        mapping.Init(*gpWPara);
    Sync();
    hide();
}

void IOWidget::Sync()
{
    {
        // Unblocked, the new index would call SlotChangeDetectNum, which changes the mapping and
        // calls Sync again.
        const QSignalBlocker block(count);
        count->setCurrentIndex(mapping.DetectNum() - 2);
    }
    {
        const QSignalBlocker block(notSequential);
        notSequential->setChecked(mapping.NotSequential());
    }
    for (int r = 0; r < IOMapping::kRows; ++r) {
        rows[r]->setVisible(r < mapping.DetectNum());
        rows[r]->Show(mapping, gLan);
    }
    // The rows area ends with the last row shown.
    if (QWidget* area = grid->widget()) {
        const int shown = std::max(mapping.DetectNum(), 1);
        // Three detections give 70 * 2 plus one row height, so the operator cannot scroll into
        // empty space.
        area->resize(area->width(), 70 * (shown - 1) + rows[0]->sizeHint().height());
    }
}

// The rows ask the mapping for their texts at every Sync, so nothing else needs refreshing.
void IOWidget::resetName()
{
    Sync();
}

// Both arrays need eight entries. A number outside the name tables shows as an empty text.
void IOWidget::SetNameOrders(const int inputs[8], const int outputs[8])
{
    for (int t = 0; t < IOMapping::kRows; ++t) {
        mapping.inputNameOrder[t] = inputs[t];
        mapping.outputNameOrder[t] = outputs[t];
    }
    resetName();
}

void IOWidget::reset()
{
    mapping.Reset();
    Sync();
}

void IOWidget::SlotChangeDetectNum(int index)
{
    mapping.ChangeDetectNum(index);
    Sync();
}

void IOWidget::SlotClickCheckBox(int row, int box, int state)
{
    mapping.Click(row, box, state != Qt::Unchecked);
    // Needed even when the mapping refuses the click: the check box has already toggled itself and
    // is set back here.
    Sync();
}

// item counts within the row's own offer, not over all inputs. Rows below may move along, so the
// whole screen is shown again.
void IOWidget::SlotChangeTrigin(int row, int item)
{
    mapping.ChangeInput(row, item);
    Sync();
}

void IOWidget::accept()
{
    // With no edit copy, or the last detection without a row, the screen stays open and nothing is
    // stored.
    if (!gpWParaBak || !mapping.Accept(*gpWParaBak)) {
        TellOperator(LanStr(512));
        return;
    }
    hide();
    // The text names the count just confirmed, and only when both records have function 4: two
    // detections use entry 478, eight use 484.
    if (gpWPara && gpWPara->system_function == 4 && gpWParaBak->system_function == 4)
        settings->ResetReCheck1Text(LanStr(511).arg(LanStr(476 + mapping.DetectNum())));
    settings->DoChangePage();
}

void IOWidget::showEvent(QShowEvent* event)
{
    raise();
    QWidget::showEvent(event);
}

// The title ends above the controls: at 4 + 34 = 38 against 42 when compact, at 20 + 50 = 70
// against 70 otherwise.
IOWidgetTitle IOWidgetTitleGeometry(bool compact, int screenWidth)
{
    // Centred over the whole width, so that a long title shows whole.
    return compact ? IOWidgetTitle{QRect(0, 4, screenWidth, 34), 22} : IOWidgetTitle{QRect(0, 20, screenWidth, 50), 35};
}

void IOWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is stretched to the screen's size; the title is drawn over it.
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    p.setPen(QColor(0, 255, 255));
    const IOWidgetTitle title = IOWidgetTitleGeometry(compact, width());
    p.setFont(KitFont(title.pixelSize));
    p.drawText(title.rect, Qt::AlignCenter, LanStr(499));
}
