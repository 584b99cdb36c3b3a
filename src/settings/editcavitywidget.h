#pragma once

#include "camera/cavitynames.h"

#include <QWidget>

#include <functional>

class ColorButton;
class ComboBox;
class Edit;
class QGridLayout;
class QLabel;
class WizardParaWidget;

// The cavity-name editor: the 16 names of one camera at a time, edited in the editing
// table; confirm puts the names of all cameras in force, cancel leaves them as they were.
class EditCavitywidget : public QWidget {
    Q_OBJECT
public:
    EditCavitywidget(QWidget* mainWindow, WizardParaWidget* settings);

    // Opens "CavityDatabase.db" in the working directory.
    void Databaseinit();
    // Starts editing from the names in force.
    void init();
    // False when the names could not all be copied.
    bool Initialize(const QString& from, const QString& to);
    // Shows the editing names of the camera being edited.
    void changeCamera();
    QString getResult(int camera, int idx) { return names.getResult(camera, idx); }

    CavityNames& Names() { return names; }
    // Where the names copied for an opened camera become the captions of its view's
    // cavity check boxes (the main window's views).
    using CaptionHook = std::function<void(int camera, int idx, const QString& name)>;
    void SetCaptionHook(CaptionHook hook) { captions = std::move(hook); }
    Edit* field(int k) const { return fields[k]; }
    QLabel* label(int k) const { return labels[k]; }
    ComboBox* cameraCombo() const { return combo; }
    ColorButton* confirm() const { return confirmButton; }
    ColorButton* cancel() const { return cancelButton; }
    int editedCamera() const { return camera; }

public slots:
    void Accept();
    void SlotChangeCam(int index);
    void Reject();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Stores the fields as the editing row of the camera being edited; false (and the
    // operator told why) when a name cannot be stored.
    bool StoreFields();
    // Rows as high as the panel lets them be (at most their own height), so that the
    // editor with its Confirm and Cancel lies whole on a short panel.
    void FitRows(int panelHeight);

    WizardParaWidget* settings;
    Edit* fields[CavityNames::kCavities] = {};
    QLabel* labels[CavityNames::kCavities] = {};
    ColorButton* confirmButton;
    ColorButton* cancelButton;
    ComboBox* combo;
    QGridLayout* grid;
    CavityNames names;
    CaptionHook captions;
    int camera = 0;
};
