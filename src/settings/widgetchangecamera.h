#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

class ColorButton;
class ComboBox;
class WizardParaWidget;

// The first camera position whose target (gCamNO) an earlier position already chose:
// the target chosen twice, or -1 when the first count targets are all different. Pairs
// are looked at in the order (i, then j > i).
int RepeatedCameraTarget(const int* targets, int count);

// Where the reordering screen puts its parts, on small (up to 1024 pixels wide) or
// large displays.
struct ChangeCameraLayout {
    QRect screen;
    QRect combo[8];
    QRect caption[8];
    QRect confirm;
    int comboFontPx;
    int captionFontPx;
};
ChangeCameraLayout ChangeCameraGeometry(int showW, int showH);
// The screen's font at a pixel size (combos and painted captions).
QFont CameraOrderFont(int pixelSize);

// The camera reordering screen: for every camera position, the position its camera is
// to take (gCamNO). Its confirm stores the serial numbers in the new order and asks for
// the shut-down, since the order takes effect at the next start.
class WidgetChangeCamera : public QWidget {
    Q_OBJECT
public:
    WidgetChangeCamera(QWidget* mainWindow, WizardParaWidget* settings);

    ComboBox* Combo(int position) const { return position >= 0 && position < 8 ? combos[position] : nullptr; }
    ColorButton* ConfirmButton() const { return confirmButton; }

public slots:
    // The combo of a position chose item: gCamNO[position] = item.
    void SetCameraNO(int position, int item);
    void SlotOK();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WizardParaWidget* settings;
    ComboBox* combos[8] = {};
    ColorButton* confirmButton = nullptr;
    int positions = 0;
};
