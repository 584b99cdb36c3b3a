#pragma once

#include <QRect>
#include <QWidget>

#include "settings/iomapping.h"

class CheckBox;
class ColorButton;
class ComboBox;
class IOWidget;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class WizardParaWidget;

// The screen's painted title, in screen coordinates.
struct IOWidgetTitle {
    QRect rect;
    int pixelSize;
};
IOWidgetTitle IOWidgetTitleGeometry(bool compact, int screenWidth);

// One trigger row of the I/O mapping screen: its start input, a box per detection and
// its cut mode.
class IOCheckComBO : public QWidget {
    Q_OBJECT
public:
    IOCheckComBO(IOWidget* owner, const QString& label, int boxes, int row);

    ComboBox* inputCombo() const { return input; }
    ComboBox* cutModeCombo() const { return cutMode; }
    CheckBox* box(int j) const { return checks[j]; }

    // Shows the row as the mapping holds it (no signal goes out meanwhile).
    void Show(const IOMapping& mapping, int lan);

signals:
    void clickeCheckBox(int row, int box, int state);
    void changeTrigin(int row, int item);
    void changeCutMode(int row, int mode);

private:
    QLabel* label = nullptr;
    ComboBox* input;
    ComboBox* cutMode;
    CheckBox* checks[8] = {};
    QHBoxLayout* layout;
    int row;
};

// "Multiple detection IO Settings": the detection count, eight trigger rows and the
// order switch of multi-detection, over the mapping model; confirm writes the edit copy.
class IOWidget : public QWidget {
    Q_OBJECT
public:
    explicit IOWidget(WizardParaWidget* parent);

    // Fills the mapping from the settings in force and hides the screen.
    void initIOWidget();
    const IOMapping& Mapping() const { return mapping; }
    IOCheckComBO* Row(int r) const { return rows[r]; }
    ComboBox* CountCombo() const { return count; }
    CheckBox* NotSequentialBox() const { return notSequential; }
    // The rows' texts again, after the terminal names changed.
    void resetName();
    // New terminal functions (the terminal-name screen's confirm), then resetName().
    void SetNameOrders(const int inputs[8], const int outputs[8]);

public slots:
    void reset();
    void SlotChangeDetectNum(int index);
    void SlotClickCheckBox(int row, int box, int state);
    void SlotChangeTrigin(int row, int item);
    void accept();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Sync();

    IOMapping mapping;
    WizardParaWidget* settings;
    ComboBox* count;
    ColorButton* resetButton;
    ColorButton* confirmButton;
    IOCheckComBO* rows[8] = {};
    CheckBox* notSequential;
    QScrollArea* grid;
    bool compact = false;
};
