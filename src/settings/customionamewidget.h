#pragma once

#include <QWidget>

class ColorButton;
class ComboBox;
class IOWidget;
class QGridLayout;
class QLabel;
class WizardParaWidget;

// Terminal labels of multi-detection, [position][0 Chinese, 1 English]: input positions
// 0..7 are the terminals "Input 1", "Input 3" .. "Input 9", output positions the
// terminals "Output 1", "Output 2", "Output 4" .. "Output 9".
extern const char* const gCustomInputName[8][2];
extern const char* const gCustomOutputName[8][2];
// The label of a terminal position in language lan (English in 1, Chinese otherwise).
QString CustomTerminalName(const char* const table[8][2], int position, int lan);

// The terminal-name screen: which input function each input terminal carries and which
// output function each output terminal, as name orders into gInName and gOutName.
class CustomIONameWidget : public QWidget {
    Q_OBJECT
public:
    CustomIONameWidget(QWidget* mainWindow, WizardParaWidget* settings, IOWidget* mapping);

    // Selects in every combo the I/O mapping screen's name orders.
    void init();
    ComboBox* inputCombo(int t) const { return inputs[t]; }
    ComboBox* outputCombo(int p) const { return outputs[p]; }
    QLabel* inputLabel(int t) const { return inputLabels[t]; }
    QLabel* outputLabel(int p) const { return outputLabels[p]; }

public slots:
    void accept();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WizardParaWidget* settings;
    IOWidget* mapping;
    ComboBox* inputs[8] = {};
    ComboBox* outputs[8] = {};
    QLabel* inputLabels[8] = {};
    QLabel* outputLabels[8] = {};
    ColorButton* confirmButton;
    QGridLayout* grid;
};
