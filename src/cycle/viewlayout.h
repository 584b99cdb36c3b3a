#pragma once

#include <QRect>

struct CycleState;

// Where the camera views go on the main screen: one camera or one of several full
// screen, or all of them in a grid. Plain geometry, so both screen classes and every
// camera count can be checked without a window.
struct ViewLayout {
    QRect view[8];          // the views' rectangles (visible ones only are meaningful)
    bool visible[8] = {};
    int zoomButtonsMode = 0;  // what MShowHide gets: 0 hidden, 1 the zoom-in button
    bool setsScales = false;  // the scales below apply (one of several, or the grid)
    double viewScaleX = 1, viewScaleY = 1;      // cell size over image size
    double layoutScaleX = 1, layoutScaleY = 1;  // cell size over screen size
};

// ChangeCammer's geometry for numCamera cameras with shownCamera shown (numCamera =
// all) on a showW x showH screen of imageW x imageH images. With one camera (or none
// opened) the first slot fills the screen and shownCamera becomes 0.
ViewLayout LayOutCameraViews(int numCamera, int& shownCamera, int showW, int showH, int imageW, int imageH);

// The pan/zoom buttons' state: 0 all hidden, 1 only zoom-in, 2 all seven. Without
// image adjustment the buttons never show.
int ZoomButtonsMode(int mode, bool imageAdjust, int current);

// The seven pan/zoom buttons (zoom in, origin, zoom out, up, down, left, right): 70 x 70
// at x 5 from y 300, 75 apart, where the screen has room for that column. On a shorter
// screen the column rises, and then narrows (never below 50 x 50), so that it ends above
// the bottom band (the I/O strip, the region editor's legend) and below the view's
// captions. With `right` it stands at the screen's right edge instead (the region
// editor's own column is on the left).
struct ZoomColumn {
    QRect button[7];
};
ZoomColumn LayOutZoomButtons(int showW, int showH, int bottomBand, bool right);

// MScale: step > 0 zooms in by 1.2 (at most 32), < 0 out by 1.2 (1 below 1.1), 0 back to
// the origin. The point under the zoom centre stays where it is.
void ScaleView(CycleState& state, int step);
// SlotMove: pans by (dx, dy) times the zoom, only while zoomed in.
bool MoveView(CycleState& state, int dx, int dy);
