#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QMutex>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include "camera/regiondrawing.h"
#include "camera/sdk/dvpsdk.h"
#include "camera/sdk/gxsdk.h"
#include "camera/sdk/hiksdk.h"
#include "camera/sdk/imvsdk.h"
#include "camera/sdk/mindsdk.h"
#include "camera/v4l2capture.h"
#include "vision/imaging/circle.h"
#include "vision/imaging/clustomrect.h"

class CameraSlotData;
class CameraThread;
class CheckBox;
class ColorButton;
class ComboBox;
class QLabel;
class Slider;
class CammerRecong;
class CammerSingleton;
class QPainter;
class QTimer;
struct LiveViewState;
class WizardPara;

// One camera slot (0..7): the camera's library handles, its frame buffers, its two
// region records and its detection engine, and the widget that shows it.
//
// Three kinds of slot: a camera slot (its camera opened: fully built, counted in
// numCamera), slot 0 without a camera (fully built, not counted) and a bare slot (a
// later slot without a camera: only its capture buffers, hidden). A bare slot that the
// main window counts anyway (cameras found, none opened) is completed with Complete(),
// so every slot below numCamera is fully built and nothing has to test for bare slots.
//
// Frames: every producer (the grabbing thread or a library callback) ends in
// DeliverFrame, which widens or checks the frame and makes the one hand-off into
// capture_buffer (camera/framehandoff.h). The frame layout is the processing format:
// gImageW x gImageH grey bytes, or with colour processing four bytes per pixel in
// memory order blue, green, red, alpha (QImage::Format_RGB32 and the imaging library's
// RGBA), gColorLen bytes in both cases.
//
// Region editing: while the region screen shows a template, presses, moves and releases
// on the view draw, select, move and reshape the regions of the editing record
// (RegionDrawing), and the region parameter panel beside the selected region edits its
// function, parameters and position with a preview of what it finds.
class CammerWidget : public QWidget, public RegionDrawing {
    Q_OBJECT
public:
    // A slot whose parent is the main window opens its camera; any other parent (a tool,
    // a test) makes a slot without a camera.
    CammerWidget(QWidget* parent, int slot);
    ~CammerWidget() override;

    // The region records, the engine and the buffers of a full slot; null in a bare slot.
    bool IsFull() const { return slot_data != nullptr; }
    // Builds what a counted bare slot lacks (construction steps 6 to 12, 14, 15).
    void Complete();

    // Camera access (GUI thread).
    void CameraOpen();
    bool CameraStart();
    void CameraStop();
    void CameraClose();
    bool IsOpen() const;

    // Camera parameters, from gpWParaBak while the settings screen is visible, else gpWPara.
    void SetExposeTime();
    void SetAdjustPlus();
    void SetSharp();
    void SetContrast();
    void SetGamma();
    void SetHMirror();
    void SetVMirror();
    void SetWB();
    void CameraChangeTrig(bool restart);
    void RestoreDefaultSettings();
    // One-shot automatic exposure of the settings screen (MindVision only): Start lets
    // the camera find its exposure; Finish switches that off and reads the exposure
    // (microseconds) and analog gain it settled on. Both false for other families or
    // a camera that is not open.
    bool AutoExposeStart();
    bool AutoExposeFinish(double* microseconds, int* gain);
    void AutoChangeExposeTime();
    int init_filters(const char* description);
    // The V4L2 filter description: contrast, gamma and sharpen terms and the tail.
    std::string FilterDescription() const;
    // One term of the filter description: format with its one number filled in.
    static std::string FilterTerm(const char* format, double value);

    // Ignore masks of the stages below gDNum.
    void LoadIgnorePoint();
    bool SaveIgnorePoint(int stage);
    void ClearIgnorePoint(int stage);

    // One frame from a producer thread: w x h pixels of the given kind. A frame that is
    // not of the processing size is refused (recorded once), never copied.
    enum class FrameKind { Grey, Rgb24 };
    void DeliverFrame(const unsigned char* frame, int w, int h, FrameKind kind);

    // Library callbacks; context is the slot.
    static void CameraSnapCallback(int32_t handle, uint8_t* raw, MindFrameHead* head, void* context);
    static void ImageCallBack(uint8_t* data, HikFrameInfo* info, void* context);
    static void FrameCallback(ImvFrame* frame, void* context);
    static int32_t dvpStreamCallback(uint32_t handle, int32_t event, void* context, DvpFrame* frame, void* buffer);
    static void MindConnectStateCallBack(int32_t handle, uint32_t message, uint32_t param, void* context);
    static void ExceptionImageCallBack(uint32_t message, void* context);

    // One pass of the grabbing thread for the polled families (GX, uEye, V4L2); false
    // when the next pass should start at once.
    bool GrabPass();

    // --- the slot's record ---
    // uEye
    uint32_t ueye_handle = 0;
    char* ueye_memory = nullptr;
    int32_t ueye_memory_id = 0;
    std::vector<unsigned char> ueye_last;  // the last frame taken, to notice a new one
    // GX
    void* gx_handle = nullptr;
    GxFrameData gx_frame{};
    std::vector<unsigned char> gx_buffer;  // W x H, lent to the library
    // MindVision
    int32_t mv_handle = 0;
    MindCapability mv_capability{};
    // Hikvision
    void* hik_handle = nullptr;
    HikDeviceInfo* hik_device = nullptr;
    HikConvertParam hik_convert{};
    // V4L2: input, decoder and filter graph, guarded by v4l2_lock
    V4l2Capture av_input;
    QMutex v4l2_lock;
    std::string filter_terms[4];  // contrast, gamma, sharpen, tail
    // IMV
    void* imv_handle = nullptr;
    char imv_camera_key[256] = {};
    // dvp
    DvpCameraInfo dvp_info{};
    uint32_t dvp_handle = 0;
    std::atomic<int> dvp_skip{0};
    int dvp_skip_count = 0;

    CammerSingleton* active_roi = nullptr;
    CammerSingleton* edit_roi = nullptr;
    CammerRecong* engine = nullptr;
    int camera_slot = 0;
    CameraThread* grab_thread = nullptr;

    // Buffers (plain heap arrays made once; W = gImageW, H = gImageH).
    std::vector<unsigned char> show_frame;      // gColorLen
    std::vector<unsigned char> show_buffer;     // W x H x 4, RGB32
    QImage show_image;                          // over show_buffer
    std::vector<unsigned char> capture_buffer;  // gColorLen: the hand-off buffer
    // The library's processing output, as large as the family writes (none for the
    // families whose own frame is handed over).
    std::vector<unsigned char> sdk_buffer;
    std::vector<unsigned char> color_buffer;    // gColorLen, colour processing only: widened frame

    // The detection data of a full slot: new_frame, detect_frame, gray_buffer, the masks,
    // templates, ignore masks and results the engine reads and writes.
    std::unique_ptr<CameraSlotData> slot_data;

    QTimer* alarm_timer = nullptr;
    // Per stage: the stage's alarm was handled in the region editor ("Don't Detect",
    // "Add As Temp"), so its re-detection leaves this camera out until the cycle clears
    // the mark; resampling wants a new template 0 from the next judging.
    bool no_check[8] = {};
    bool retrain_needed[8] = {};
    bool resample_wanted[8] = {};
    int mean_gray = 0;
    // Starts of the acquisition and switches of its trigger mode: the frames after one
    // come at a pace of their own.
    int acquisition_starts = 0;
    int alarm_blink = 0;
    std::vector<std::vector<unsigned char>> ng_image[8];  // three recent NG frames per stage, gColorLen once kept
    // Buffer k (0..2) of the recent NG frames of the stage, made the first time a frame
    // is kept there; null outside a full slot or without the memory.
    std::vector<unsigned char>* NgImage(int stage, int k);
    int ng_index = 0;
    int ng_count[8] = {};

    // The region parameter panel (full slots only; hidden until a region is selected).
    Slider* slider_minwh = nullptr;
    Slider* slider_sens = nullptr;
    Slider* slider_area = nullptr;
    QLabel* label_func = nullptr;
    ColorButton* btn_func = nullptr;
    ColorButton* btn_para = nullptr;
    ComboBox* combo_out = nullptr;
    ColorButton* btn_next = nullptr;
    ColorButton* btn_object = nullptr;
    ColorButton* btn_step[4] = {};
    ColorButton* btn_move[4] = {};
    ColorButton* btn_move_all = nullptr;
    CheckBox* cavity_box[16] = {};

    // Lays out and fills the panel for the selected region (hides it without one).
    void ShowHideROIPara();
    // The cavity boxes from the editing record's flags of a stage.
    void SetCheckBoxState(int stage);
    void ShowHideCheckBox(bool show);
    // Pixel read-out of view point (x, y) (view pixels) into the region-edit context.
    void MUpdateXYV(int x, int y);
    // A first region of an empty stage where the templates of stages 1 and 2 differ
    // (the operator is told when none can be made).
    void AutogenerationRegion(int stage);

    // The whole view for the given main-window state (paintEvent paints with the
    // state in force).
    void PaintView(QPainter& painter, const LiveViewState& state);

public slots:
    void TimerShowAlarm();
    // Region panel.
    void SlotMinWH(int v);
    void SlotSensitivity(int v);
    void SlotArea(int v);
    void SlotOutN(int index);
    void SlotChangeParaSow();
    void SlotChangeFunc();
    void SlotChangeObject();
    void SlotAdd10() { SlotSize(0); }
    void SlotAdd1() { SlotSize(1); }
    void SlotSub1() { SlotSize(2); }
    void SlotSub10() { SlotSize(3); }
    void SlotMoveT() { SlotMove(0, -1); }
    void SlotMoveB() { SlotMove(0, 1); }
    void SlotMoveL() { SlotMove(-1, 0); }
    void SlotMoveR() { SlotMove(1, 0); }
    void SlotMoveAll();
    void SlotClickCheckBox(int box);
    // Result images of a judged stage (kind 0 NG, 1 OK) and the alarm-clear caption.
    void SaveFailImage(int stage, int kind);
    void UpdateFailImage(int stage, int kind);
    // The newest frame becomes template 0 of the stage, in memory and on disk.
    void SaveReTrainImage(int stage);
    // Template slot of the stage, as it is in memory, into its file, announced on the
    // plant link; false when it is not there or the file could not be written.
    bool WriteTemplate(int stage, int slot);
    void DeleteAllFailImage() {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    void DrawingWarn(int entry) override;
    bool DrawingAsk(int entry) override;
    void DrawingCursor(Qt::CursorShape shape) override;
    void DrawingRepaint() override;
    void DrawingLayOut() override;
    void DrawingSaveIgnoreMask(int stage) override;
    void DrawingEndPolygon() override;

private:
    QWidget* main_window;  // null for a slot made without the main window
    QPoint press_pos;  // view position of the last press on the shown view: where a pan starts
    std::atomic<bool> size_refused{false};
    bool completed = false;
    // What the region panel was last placed by: the view's zoom, pan and size, what is
    // drawn for the selected region and the handle the step buttons move (screen units),
    // and the side of the region screen's column. A paint that finds any of them changed
    // places the panel again: the main window zooms and pans, and the region changes,
    // without telling it.
    struct PanelPlacedBy {
        double zoom = 0, pan_x = 0, pan_y = 0;
        QSize view;
        QRectF drawn;
        double left = 0;
        QPointF handle;
        bool column_left = false;
        bool operator==(const PanelPlacedBy&) const = default;
    } panel_placed_by;
    bool panel_place_queued = false;

    void BuildFull(bool start);
    // Construction step 7: the panel's widgets, hidden, and their connections.
    void BuildPanel();
    // The state with this view's own scales (see paintEvent).
    LiveViewState ViewState() const;
    // A view position as a view point in screen units (zoom and pan of the shown view).
    QPoint ViewPoint(QPointF position, const LiveViewState& st) const;
    // Moves the shown panel beside the selected region as it is drawn now.
    void PlacePanel();
    PanelPlacedBy PanelPlacement(const LiveViewState& st) const;
    // Places the panel again when the view or the region changed since it was placed;
    // not while a finger is on the view or on a step button: the panel stays where it
    // is until it is let go.
    void FollowZoom(const LiveViewState& st);
    bool PanelHeld() const;
    void Preview();
    void ShowHint(int value);
    void PaintHint(QPainter& p, const LiveViewState& st);
    bool OpenByFamily();
    void CloseByFamily();
    const WizardPara& Settings() const;
    void HandOff(const unsigned char* frame);
    // The frame as RGB32 in show_buffer.
    void FillShowBuffer(const std::vector<unsigned char>& frame);
    // One region of the overlay; returns its label when it becomes the selection caption.
    QString PaintRegion(QPainter& p, const LiveViewState& st, const CammerSingleton& R, int s, int i, int count);
    void PaintCavityLine(QPainter& p);
    void PaintShapeInProgress(QPainter& p, const LiveViewState& st, bool shown);
};

// Acquisition speed of every camera (capture_speed of the settings in force).
void CameraSetSpeed();

// A slot's camera widget when the main window has one (tests without it give null).
CammerWidget* SlotWidget(int slot);

// Where a press on a camera view reaches the main window. Unset entries do nothing.
namespace RegionViewSeams {
// A press on a view: shows a hidden button bar (true: the press is used up by that) or
// restarts its hide timer.
extern std::function<bool(int slot)> press;
// A press on a view of the grid of all cameras: shows that camera alone.
extern std::function<void(int slot)> chooseCamera;
// A drag over a zoomed view moves it by delta (view pixels).
extern std::function<void(QPoint delta)> pan;
// A panel slider's hint value for the view (0 clears it after its time).
extern std::function<void(int value)> hint;
// A tap near a polygon's first point ends it as the region screen's polygon button does.
extern std::function<void()> endPolygon;
}  // namespace RegionViewSeams
