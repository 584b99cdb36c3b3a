#pragma once

#include "uikit/messagebox.h"

class ComboBox;
class EditDateTime;

// The I/O board link is lost: Confirm cannot dismiss the box while it still is.
class LostComWarnBox : public WarnBox {
    Q_OBJECT
public:
    explicit LostComWarnBox(QWidget* parent);

protected:
    void hideEvent(QHideEvent* event) override;
};

// A camera is lost: the only button shuts the machine down while it still is.
class LostCameraWarnBox : public WarnBox {
    Q_OBJECT
public:
    explicit LostCameraWarnBox(QWidget* parent);

public slots:
    void acceptShutdown();

protected:
    void hideEvent(QHideEvent*) override {}
};

// The lost cameras are back.
class ReconnectCameraWarnBox : public WarnBox {
    Q_OBJECT
public:
    explicit ReconnectCameraWarnBox(QWidget* parent);

protected:
    void hideEvent(QHideEvent*) override {}
};

// Timed alarm notice; nothing shows it.
class TimingWarnBox : public WarnBox {
    Q_OBJECT
public:
    explicit TimingWarnBox(QWidget* parent);
};

// Too many NG results in a row stopped the machine; closing the box (outside the alarm
// display) releases the stop outputs and starts the count anew.
class ContinuousNgWarnBox : public WarnBox {
    Q_OBJECT
public:
    explicit ContinuousNgWarnBox(QWidget* parent);

protected:
    void hideEvent(QHideEvent* event) override;
};

// The clock dialog: a date-time field, Confirm and Cancel.
class ModifyTimeWidget : public ChooseBox {
    Q_OBJECT
public:
    explicit ModifyTimeWidget(QWidget* parent);

    EditDateTime* dateTimeEdit;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The touch calibration's choice of 4, 9 or 25 points.
class ChooseCaliNumWidget : public ChooseBox {
    Q_OBJECT
public:
    explicit ChooseCaliNumWidget(QWidget* parent);

    ComboBox* pointBox;
    BoxText QuestionText() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
