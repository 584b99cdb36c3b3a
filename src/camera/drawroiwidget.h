#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "camera/liveview.h"
#include "camera/regionsave.h"

class ColorButton;
class ComboBox;
class CammerWidget;
class RegionScreenHost;
class WizardPara;

// The region and template screen: a column of buttons at the screen's edge beside the
// shown camera view. From here the operator picks the image source, camera and stage,
// draws and deletes regions (on the view), browses, adds and deletes templates, browses
// the stored result images and, during an alarm, clears it. Leaving it saves the edited
// regions. The decisions are RegionScreen's rules and RegionSaver; this is the screen.
class DrawROIWidget : public QWidget {
    Q_OBJECT
public:
    DrawROIWidget(QWidget* parent, RegionScreenHost* host);
    ~DrawROIWidget() override;

    // Opens the screen (the drawing page of the template source when drawingPage).
    void Reset(bool drawingPage);
    // Closes it.
    void Restart();
    void setSource(int n);
    // The stage choice of multi-detection with n stages.
    void ChangeDetectNum(int n);
    // A press on the grid of all cameras chose a camera during the alarm.
    void FollowCamera(int slot);
    // Asks whether a stage without regions gets one made from its templates.
    bool AskAutoRegion();
    // The stored-result-image browser as the views paint it.
    LiveViewState::Browser Browser() const;
    // Sets gTempTime from the file of template slot of (camera, stage).
    static void GetTempTIme(int camera, int stage, int slot);

    ColorButton* btn_side = nullptr;
    ComboBox* combo_source = nullptr;
    ComboBox* combo_camera = nullptr;
    ComboBox* combo_stage = nullptr;
    ColorButton* btn_return = nullptr;
    ColorButton* btn_page = nullptr;
    ColorButton* btn_rect = nullptr;
    ColorButton* btn_circle = nullptr;
    ColorButton* btn_polygon = nullptr;
    ColorButton* btn_hand = nullptr;
    ColorButton* btn_copy = nullptr;
    ColorButton* btn_delete = nullptr;
    ColorButton* btn_delete_all = nullptr;
    ColorButton* btn_no_check = nullptr;
    ColorButton* btn_recheck = nullptr;
    ColorButton* btn_help = nullptr;
    ColorButton* btn_auto = nullptr;
    ColorButton* btn_prev = nullptr;
    ColorButton* btn_next = nullptr;
    ColorButton* btn_del_temp = nullptr;
    ColorButton* btn_show_ignore = nullptr;
    ColorButton* btn_ignore = nullptr;
    ColorButton* btn_del_ignore = nullptr;
    ColorButton* btn_add_temp = nullptr;

    int page = 0;  // template source: 0 templates, 1 drawing
    bool on_left = false;
    bool reload_edit = true;

    QImage record_image;
    int record_camera = 0;
    int record_stage = 0;
    int record_count = 0;
    int record_kind = 0;  // 1 OK record, 0 NG record
    int record_index = 0;
    QString record_name;

public slots:
    void SlotShowHide();
    void SlotChangeSource(int src);
    void SlotChangeCamera(int i);
    void SlotChangeDetect(int s);
    void SlotReturn();
    void SlotChangeOp();
    void SlotChangePage();
    void SlotDrawRect();
    void SlotDrawCircle();
    void SlotDrawPloygn();
    void SlotDrawHand();
    void SlotCopyArea();
    void SlotDeleteROI();
    void SlotDeleteAllROI();
    void SlotHelp();
    void SlotSaveData();
    void LoadPic();
    // Templates.
    void SlotAddTemp();
    void SlotTempLast();
    void SlotTempNext();
    void SlotTempDeleteCur();
    void SlotTempDeleteAll();
    // Alarm clearing.
    void SlotNoCheckCur();
    void SlotReCheck();
    void SlotReCheck(int camera);
    void SlotAutoChange();
    void SlotTimerAutoC() {}

private:
    bool Alarm() const;
    // What follows a re-detection's decision: the views go on to the next NG camera (b
    // the camera shown when it was asked for), or back to normal.
    void AfterReCheck(int b);
    // The shown camera's full slot, or null (all cameras shown, or none).
    CammerWidget* Shown() const;
    // The rectangle or circle tool chosen on the template: any selection and panel go.
    void ChooseShapeTool(int tool);
    int CameraCount() const;
    const WizardPara& Para() const;
    void Warn(int entry);
    void Warn(const QString& text);
    bool Ask(const QString& text);
    // Fills the stage choice for the system function in force.
    void FillStages();
    // Selects a combo item without running its slot.
    static void Select(ComboBox* combo, int index);
    // Every camera's editing record from its active one, masks backed up.
    void ReloadEditing();
    // Template temp_index of the edited stage into the view, with its time and, with
    // colour processing, its grey or hue reduction.
    void ShowTemplate(CammerWidget* c);
    // Recent NG frame ng_index of the edited stage into the view.
    void ShowRecentNg(CammerWidget* c);
    void StepPicture(int step);
    // Where a new template of (camera, stage) goes: a free slot, else the one the full
    // library gives up (a file left from a larger library is removed); -1 when none can.
    int TemplateSlotFor(CammerWidget* c, int stage);
    // Tells the plant link that a template file of (camera, stage) was deleted.
    void AnnounceDeleted(int camera, int stage, const QString& name);

    RegionScreenHost* host;
    RegionSaver saver;  // holds temp_changed
};
