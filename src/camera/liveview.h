#pragma once

#include <functional>

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class CavityNames;
class QWidget;
class WizardPara;

// File time of the template the region editor shows.
extern QString gTempTime;

// What the camera views read of the main window while they paint: its cycle state, the
// zoom and layout of the views, the region screen's tool and record browser. The main
// window installs the function that fills it (LiveViewSeams::state).
struct LiveViewState {
    int show_camera = 0;
    int cur_stage = 0;
    int edit_stage = 0;
    int draw_tool = 0;         // 1 rectangle, 2 polygon, 4 circle
    double zoom = 1;
    double pan_x = 0;
    double pan_y = 0;
    double image_scale_x = 1;  // view size / image size
    double image_scale_y = 1;
    double screen_scale_x = 1; // view size / screen size
    double screen_scale_y = 1;
    int run_state = 1;         // 1 detecting, 2 resampling, 3 stopped
    int display_state = 0;     // 0 normal, 1 stage result, 2 alarm, 3 editing
    int cycle_phase = 3;       // 1 detecting, 2 detected, 3 waiting
    bool recheck_on = false;
    int recheck_count[8] = {};
    bool skip_mode = false;
    int skip_count = 0;
    bool stage_timer[8] = {};  // stage delay running
    bool recheck_timer = false;
    double stage_remain[9] = {};  // seconds left per stage; [8] the re-check
    int camera_fps[8] = {};
    bool door_trigger = false;    // the running detection was started by the safety door

    // The region screen's browser of stored result images.
    struct Browser {
        QImage image;     // loaded image
        int camera = 0;
        int count = 0;    // images in the folder
        int index = 0;
        QString file;     // name of the shown file
    } browser;
};

// Where the camera views reach the main window, which installs these while it exists.
// Unset entries give the state of a fresh start, result-image states of the views' own and
// no cavity names.
namespace LiveViewSeams {
extern std::function<LiveViewState()> state;
// The result-image state of (camera, stage) that the alarm-clear captions advance.
extern std::function<int*(int camera, int stage)> failState;
extern std::function<CavityNames*()> cavityNames;
}  // namespace LiveViewSeams

// The state as the views read it now.
LiveViewState CurrentViewState();
int* CurrentFailState(int camera, int stage);
CavityNames* CurrentCavityNames();

// Sizes and positions of the views in both screen classes (small: gShowW at most 1024).
struct ViewGeometry {
    int bigFont;          // camera caption, verdict
    int verdictFont;
    QPoint verdictAt;
    QPoint averageAt;
    int legendFont;
    int legendUp;         // legend row 1 top = height - legendUp
    int legendRowStep;
    int legendTextRight;  // legend text box x 10 .. legendTextRight
    int legendTextHeight;
    int legendSquareLeft;
    int legendSquareRight;
    QPoint captionAt;     // camera caption baseline
    int countdownFont;
    QPoint countdownAt;
    int countFont;
    QPoint countAt;       // count and FPS line
    QPoint templatesAt;
    QPoint tempTimeAt;
    int ngFont;           // recent NG frame line
    QPoint ngAt;
    QPoint resultVerdictAt;  // result images
    QPoint resultTitleAt;
    QPoint resultCaptionAt;
};
const ViewGeometry& ViewGeometryFor(int showW);
// Where the region editor's size-marker legend lies on a view of that size.
QRect LegendArea(int showW, QSize view);
// The part of a view its window shows: a view taller than the panel (a 5:4 image across
// the compact panel) runs past its bottom edge, and what is drawn there is never seen.
QSize OnScreenSize(const QWidget* view);

// The settings the views paint by (defaults when none are loaded) and their font.
const WizardPara& ParaInForce();
QFont PanelFont(int pixels);

// The ring that marks the polygon vertex the step buttons move: its radius and pen, in
// screen units.
constexpr int kVertexRingRadius = 5;
constexpr int kVertexRingPen = 2;
