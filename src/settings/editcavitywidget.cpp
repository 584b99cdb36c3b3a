/*
 * Edits cavity names one camera at a time, through an editing table kept apart from the committed
 * one. Showing the editor copies committed to editing and fits the rows to the main window.
 * Changing camera stores the fields under the old camera before loading the new one, so by the
 * time of a confirm the current fields are all that remains to be stored. Accept() then copies
 * editing back to committed, while Reject() leaves the committed names alone. Databaseinit() has
 * to run before the editor is first shown, because showing it already works on the tables.
 */
#include "settings/editcavitywidget.h"

#include "camera/cameraglobals.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "settings/settingstexts.h"
#include "settings/wizardparawidget.h"
#include "uikit/colorbutton.h"
#include "uikit/combobox.h"
#include "uikit/edit.h"
#include "uikit/kitglobals.h"
#include "uikit/numberinput.h"
#include "uikit/windowseam.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <glog/logging.h>

#include <algorithm>

namespace {

QFont NameFont()
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPointSize(30);
    return font;
}

// The key pad is a shared global that may not have been created yet.
void CloseKeyboard()
{
    if (gpNumCharPad)
        gpNumCharPad->hide();
}

}  // namespace

EditCavitywidget::EditCavitywidget(QWidget* mainWindow, WizardParaWidget* settingsScreen)
    : QWidget(mainWindow, Qt::CustomizeWindowHint), settings(settingsScreen)
{
    grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    combo = new ComboBox(this);
    combo->setFixedSize(180, 60);
    combo->setFont(NameFont());
    for (int i = 0; i < std::clamp(numCamera, 0, CavityNames::kCameras); ++i)
        combo->addItem(LanStr(595).arg(i + 1));
    combo->setCurrentIndex(0);
    // Connected after the items are added: the first item added to an empty combo becomes current
    // and emits this signal, and SlotChangeCam() would then read fields that are still null.
    connect(combo, &QComboBox::currentIndexChanged, this, &EditCavitywidget::SlotChangeCam);
    cancelButton = new ColorButton(LanStr(124), this, 3);
    cancelButton->setFixedSize(180, 70);
    confirmButton = new ColorButton(LanStr(121), this, 3);
    confirmButton->setFixedSize(180, 70);
    connect(cancelButton, &QPushButton::clicked, this, &EditCavitywidget::Reject);
    connect(confirmButton, &QPushButton::clicked, this, &EditCavitywidget::Accept);
    // As wide as its longest item, over the first two columns.
    combo->setFixedWidth(std::max(180, combo->sizeHint().width()));
    grid->addWidget(combo, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(cancelButton, 0, 2);
    grid->addWidget(confirmButton, 0, 3);

    for (int k = 0; k < CavityNames::kCavities; ++k) {
        // The captions lie in two separate runs of catalogue entries: k = 7 gives 467, k = 8 gives
        // 596 and k = 9 gives 597.
        labels[k] = new QLabel(LanStr(k < 8 ? 460 + k : 596 + k - 8), this);
        labels[k]->setFixedSize(180, 60);
        labels[k]->setFont(NameFont());
        labels[k]->setAlignment(Qt::AlignCenter);
        labels[k]->setStyleSheet(QStringLiteral("color: yellow;"));
        fields[k] = new Edit(Edit::TakesText, this, 1);
        fields[k]->setFixedSize(180, 60);
        fields[k]->setFont(NameFont());
        // Four cavities a row, each label directly above its field, below the button row 0: k = 5
        // puts its label in row 3 and its field in row 4, both in column 1.
        grid->addWidget(labels[k], 2 * (k / 4) + 1, k % 4);
        grid->addWidget(fields[k], 2 * (k / 4) + 2, k % 4);
    }
}

void EditCavitywidget::FitRows(int panelHeight)
{
    constexpr int kRowHeight = 60;
    constexpr int kLeastRowHeight = 36;  // a name still reads in the panel's font
    constexpr int kRows = 2 * CavityNames::kCavities / 4;
    for (int k = 0; k < CavityNames::kCavities; ++k) {
        // Full heights are restored first, so each opening measures the natural size and not rows
        // shrunk by an earlier one.
        labels[k]->setFixedHeight(kRowHeight);
        fields[k]->setFixedHeight(kRowHeight);
    }
    grid->activate();
    const int over = grid->sizeHint().height() - panelHeight;
    if (over > 0) {
        // The excess is shared among the eight label and field rows, rounded up so that the shares
        // cover it: 50 pixels over gives (50 + 7) / 8 = 7, hence rows of 53. The lower bound of 36
        // wins when the excess is larger than 8 * 24 = 192 pixels.
        const int row = std::max(kLeastRowHeight, kRowHeight - (over + kRows - 1) / kRows);
        for (int k = 0; k < CavityNames::kCavities; ++k) {
            labels[k]->setFixedHeight(row);
            fields[k]->setFixedHeight(row);
        }
    }
    grid->activate();
    adjustSize();
}

void EditCavitywidget::Databaseinit()
{
    names.Databaseinit(QStringLiteral("CavityDatabase.db"));
}

// The camera last edited stays selected between openings; its fields are refilled from the fresh
// copy.
void EditCavitywidget::init()
{
    Initialize(CavityNames::kCommitted, CavityNames::kEditing);
    changeCamera();
}

// Serves both directions: committed to editing on opening, editing to committed on confirm. Each
// copied row is also passed to the caption hook, if one is set, for cameras below numCamera.
bool EditCavitywidget::Initialize(const QString& from, const QString& to)
{
    return names.Initialize(from, to, [this](int i, const QStringList& row) {
        if (i >= numCamera || !captions)
            return;
        for (int j = 0; j < CavityNames::kCavities; ++j)
            captions(i, j, row[j]);
    });
}

void EditCavitywidget::changeCamera()
{
    QStringList row;
    if (!names.ReadRow(CavityNames::kEditing, camera, &row))
        return;
    for (int k = 0; k < CavityNames::kCavities; ++k)
        fields[k]->setText(row[k]);
}

// Writes to the row of the member camera, not of the combo's selection, so callers must store
// before they change camera. The operator has already been told when this returns false, and
// callers need only stop.
bool EditCavitywidget::StoreFields()
{
    QStringList row;
    for (Edit* f : fields)
        row << f->text();
    switch (names.StoreEditing(camera, row)) {
    case CavityNames::Store::Stored:
        return true;
    case CavityNames::Store::BlankInName:
        TellOperator(SettingsTr(SettingsText::BlankInCavityName));
        return false;
    case CavityNames::Store::Failed:
        break;
    }
    LOG(ERROR) << "cavity names of camera " << camera + 1 << " could not be stored";
    TellOperator(SettingsTr(SettingsText::CavityNamesNotStored));
    return false;
}

void EditCavitywidget::SlotChangeCam(int index)
{
    if (!StoreFields()) {
        // Stay on the camera whose names are being mended.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(camera);
        return;
    }
    // Moves on only after the store succeeded, since camera decides which row the fields belong
    // to.
    camera = index;
    changeCamera();
}

void EditCavitywidget::Accept()
{
    if (!StoreFields())
        return;
    // The editor stays open on names that did not reach the names in force.
    if (!Initialize(CavityNames::kEditing, CavityNames::kCommitted)) {
        LOG(ERROR) << "cavity names could not be put in force";
        TellOperator(SettingsTr(SettingsText::CavityNamesNotStored));
        return;
    }
    if (settings)
        settings->ReturnFromSideScreen(this);
    else
        hide();
}

// The editing table is left as it is; the next opening overwrites it.
void EditCavitywidget::Reject()
{
    if (settings)
        settings->ReturnFromSideScreen(this);
    else
        hide();
}

// Reached by releases that no child widget took, such as a tap on the background, which puts the
// keyboard away.
void EditCavitywidget::mouseReleaseEvent(QMouseEvent* event)
{
    CloseKeyboard();
    QWidget::mouseReleaseEvent(event);
}

void EditCavitywidget::showEvent(QShowEvent* event)
{
    // Only the settings screen's button shows the editor: every opening starts from the
    // names in force and drops what a cancel left in the editing table.
    init();
    if (QWidget* main = parentWidget()) {
        // The fit comes before the move because it changes the height used for centring. The lower
        // bound of 0 below keeps the top edge, with its buttons, on the panel when the editor is
        // still too high.
        FitRows(main->height());
        move((main->width() - width()) / 2, std::max(0, (main->height() - height()) / 2));
    }
    raise();
    QWidget::showEvent(event);
}

void EditCavitywidget::hideEvent(QHideEvent* event)
{
    // Drops the kit's current edit, so that it does not go on pointing at a field of a hidden
    // screen.
    if (Edit* focused = KitWindow::CurEdit()) {
        focused->clearFocus();
        KitWindow::SetCurEdit(nullptr);
    }
    CloseKeyboard();
    QWidget::hideEvent(event);
}

void EditCavitywidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
}
