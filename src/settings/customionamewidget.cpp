/*
 * Shows eight input and eight output terminals, each with a combo that selects the function it
 * carries. Column t of the grid is terminal position t throughout: labels, combos and both order
 * arrays share that index. init() loads the combos from the mapping screen, and accept() hands the
 * choices back to it and to the backup parameters before returning to the settings screen. Combo
 * items are added in table order, so a combo's index is itself the function number that gets
 * stored.
 */
#include "settings/customionamewidget.h"

#include "core/catalogue.h"
#include "core/globals.h"
#include "core/modesetup.h"
#include "core/wizardpara.h"
#include "settings/iowidget.h"
#include "settings/wizardparawidget.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/kitmetrics.h"
#include "vision/imageglobals.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

const char* const gCustomInputName[8][2] = {
    {"输入 1", "Input 1"}, {"输入 3", "Input 3"}, {"输入 4", "Input 4"}, {"输入 5", "Input 5"},
    {"输入 6", "Input 6"}, {"输入 7", "Input 7"}, {"输入 8", "Input 8"}, {"输入 9", "Input 9"},
};
const char* const gCustomOutputName[8][2] = {
    {"输出 1", "Output 1"}, {"输出 2", "Output 2"}, {"输出 4", "Output 4"}, {"输出 5", "Output 5"},
    {"输出 6", "Output 6"}, {"输出 7", "Output 7"}, {"输出 8", "Output 8"}, {"输出 9", "Output 9"},
};

// The range check makes an unknown position give an empty text instead of reading past the table.
// Language 2 falls back to the Chinese column, because these tables have two columns where the
// function tables have three.
QString CustomTerminalName(const char* const table[8][2], int position, int lan)
{
    if (position < 0 || position >= 8)
        return QString();
    return QString::fromUtf8(table[position][lan == 1 ? 1 : 0]);
}

namespace {

// The cells of the eight columns: on a display up to 1024 pixels wide they shrink so that
// the screen, confirm button included, fits the display.
bool SmallCells()
{
    return gShowW <= 1024;
}

// The small width is what remains after two side margins of 10 and seven gaps of 10, shared by
// eight columns: at 1024 pixels, (1024 - 20 - 70) / 8 = 116. The constructor's margins and spacing
// must stay in step with these numbers.
QSize CellSize()
{
    return SmallCells() ? QSize((gShowW - 20 - 7 * 10) / 8, 40) : QSize(180, 60);
}

QFont CellFont()
{
    return KitFont(SmallCells() ? 15 : 30);
}

QLabel* TerminalLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedSize(CellSize());
    label->setFont(CellFont());
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::yellow);
    label->setPalette(pal);
    return label;
}

// The rows argument must not exceed the table's length, since the array parameter carries no row
// count. A language outside 0..2 takes column 0.
ComboBox* FunctionCombo(const char* const table[][3], int rows, QWidget* parent)
{
    auto* combo = new ComboBox(parent);
    combo->setFixedSize(CellSize());
    combo->setFont(CellFont());
    for (int i = 0; i < rows; ++i)
        combo->addItem(QString::fromUtf8(table[i][gLan >= 0 && gLan <= 2 ? gLan : 0]));
    return combo;
}

}  // namespace

CustomIONameWidget::CustomIONameWidget(QWidget* mainWindow, WizardParaWidget* settingsScreen, IOWidget* mappingScreen)
    : QWidget(mainWindow, Qt::CustomizeWindowHint), settings(settingsScreen), mapping(mappingScreen)
{
    grid = new QGridLayout(this);
    grid->setSpacing(10);
    if (SmallCells())
        grid->setContentsMargins(10, 10, 10, 10);
    // The window's size follows the grid's size hint, so it is not resized by hand and showEvent()
    // can centre it using its own width and height.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (int t = 0; t < 8; ++t) {
        inputLabels[t] = TerminalLabel(CustomTerminalName(gCustomInputName, t, gLan), this);
        inputs[t] = FunctionCombo(gInName, 16, this);
        outputLabels[t] = TerminalLabel(CustomTerminalName(gCustomOutputName, t, gLan), this);
        outputs[t] = FunctionCombo(gOutName, 14, this);
        grid->addWidget(inputLabels[t], 0, t);
        grid->addWidget(inputs[t], 1, t);
        grid->addWidget(outputLabels[t], 2, t);
        grid->addWidget(outputs[t], 3, t);
    }
    confirmButton = new ColorButton(LanStr(121), this, 3);
    confirmButton->setFixedSize(CellSize().width(), SmallCells() ? 50 : 70);
    grid->addWidget(confirmButton, 4, 7);
    connect(confirmButton, &QPushButton::clicked, this, &CustomIONameWidget::accept);
}

// Reads the mapping screen afresh, so choices left in the combos without a confirm are replaced by
// the orders in force there.
void CustomIONameWidget::init()
{
    const IOMapping& m = mapping->Mapping();
    for (int t = 0; t < 8; ++t) {
        inputs[t]->setCurrentIndex(m.inputNameOrder[t]);
        outputs[t]->setCurrentIndex(m.outputNameOrder[t]);
    }
}

void CustomIONameWidget::accept()
{
    int in[8];
    int out[8];
    for (int t = 0; t < 8; ++t) {
        in[t] = inputs[t]->currentIndex();
        out[t] = outputs[t]->currentIndex();
        // The backup parameters may not exist; the mapping screen receives the orders in either
        // case.
        if (gpWParaBak) {
            gpWParaBak->input_name_order[t] = in[t];
            gpWParaBak->output_name_order[t] = out[t];
        }
    }
    // Both arrays are complete at this point, so the mapping screen takes the inputs and outputs
    // in one call.
    mapping->SetNameOrders(in, out);
    settings->ReturnFromSideScreen(this);
}

void CustomIONameWidget::showEvent(QShowEvent* event)
{
    // The position is relative to the main window, which is this widget's parent, and is worked
    // out again at each show.
    if (QWidget* main = parentWidget())
        move((main->width() - width()) / 2, (main->height() - height()) / 2);
    raise();
    QWidget::showEvent(event);
}

void CustomIONameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background pixmap is stretched to the widget's whole rectangle.
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
}
