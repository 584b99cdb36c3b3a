/*
 * Computes view rectangles, the zoom button column and the pan and zoom of the image as plain
 * integer and floating-point arithmetic. Layout calls take sizes in pixels and return a result by
 * value; the camera layout also corrects the caller's selection through its reference. Pan and
 * zoom instead change the shared CycleState in place, where a screen position is the pan plus the
 * image position times the zoom. ScaleView and MoveView both rely on the pan being zero at zoom 1.
 */
#include "cycle/viewlayout.h"

#include "cycle/cyclestate.h"

#include <algorithm>

namespace {

// QRect takes its second corner as inclusive, hence the callers' minus one: corners 0 and W - 1
// give a width of W.
QRect FromCorners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

ViewLayout LayOutCameraViews(int numCamera, int& shownCamera, int showW, int showH, int imageW, int imageH)
{
    ViewLayout l;
    const int W = showW;
    const int H = showH;
    const int cameras = std::clamp(numCamera, 0, 8);
    if (cameras <= 1) {
        shownCamera = 0;
        l.view[0] = FromCorners(0, 0, W - 1, H - 1);
        l.visible[0] = true;
        l.zoomButtonsMode = 1;
        return l;
    }
    int b = W;
    int c = H;
    // A selection at or past the camera count means the grid. Only there do b and c shrink to the
    // cell size; for a single view they stay the full screen.
    if (shownCamera >= cameras) {
        shownCamera = cameras;
        switch (cameras) {
        case 2:
            b = W / 2;
            c = H;
            l.view[0] = FromCorners(0, 0, b - 1, c - 1);
            l.view[1] = FromCorners(b, 0, 2 * b - 1, c - 1);
            break;
        case 3:
        case 4:
            b = W / 2;
            c = H / 2;
            for (int i = 0; i < cameras; ++i)
                l.view[i] = QRect((i % 2) * b, (i / 2) * c, b, c);
            break;
        case 5:
        case 6: {
            // Three columns of W/3 + 1 pixels; the cells overlap the screen's edge by up to
            // two pixels rather than leave a seam.
            const int d = W / 3;
            c = H / 2;
            b = d + 1;
            // With W = 1024, d is 341 and a cell 342, so the third column ends at 1026.
            for (int i = 0; i < cameras; ++i)
                l.view[i] = QRect((i % 3) * (d + 1), (i / 3) * c, d + 1, c);
            break;
        }
        default:
            b = W / 4;
            c = H / 2;
            for (int i = 0; i < cameras; ++i)
                l.view[i] = QRect((i % 4) * b, (i / 4) * c, b, c);
            break;
        }
        for (int i = 0; i < cameras; ++i)
            l.visible[i] = true;
        l.zoomButtonsMode = 0;
    } else {
        shownCamera = std::max(shownCamera, 0);
        l.view[shownCamera] = FromCorners(0, 0, W - 1, H - 1);
        l.visible[shownCamera] = true;
        l.zoomButtonsMode = 1;
    }
    l.setsScales = true;
    l.viewScaleX = imageW > 0 ? double(b) / imageW : 1;
    l.viewScaleY = imageH > 0 ? double(c) / imageH : 1;
    l.layoutScaleX = W > 0 ? double(b) / W : 1;
    l.layoutScaleY = H > 0 ? double(c) / H : 1;
    return l;
}

int ZoomButtonsMode(int mode, bool imageAdjust, int current)
{
    // This comes before the range test, so missing image adjustment hides the buttons even when
    // mode is out of range and would have kept current.
    if (!imageAdjust)
        mode = 0;
    return mode >= 0 && mode <= 2 ? mode : current;
}

ZoomColumn LayOutZoomButtons(int showW, int showH, int bottomBand, bool right)
{
    constexpr int kSide = 70;
    constexpr int kPitch = 75;
    constexpr int kTop = 300;
    constexpr int kEdge = 5;
    constexpr int kLeastSide = 50;
    constexpr int kHighest = 100;  // below the camera caption and the verdict
    const int limit = showH - bottomBand - kEdge;  // the column ends above this line
    int side = kSide;
    int pitch = kPitch;
    // With showH 600 and bottomBand 60 the limit is 535 and top would be 15, so the column
    // narrows: pitch 62, side 57, top 106.
    int top = std::min(kTop, limit - (6 * pitch + side));
    if (top < kHighest) {
        pitch = std::max(kLeastSide + kEdge, (limit - kHighest + kEdge) / 7);
        side = pitch - kEdge;
        top = std::max(0, limit - (6 * pitch + side));
    }
    const int x = right ? showW - kEdge - side : kEdge;
    ZoomColumn column;
    for (int i = 0; i < 7; ++i)
        column.button[i] = QRect(x, top + i * pitch, side, side);
    return column;
}

void ScaleView(CycleState& s, int step)
{
    if (step == 0) {
        s.panX = s.panY = 0;
        s.zoom = 1;
        return;
    }
    // Rounding can leave 1.2 / 1.2 slightly off 1; the snap below 1.1 makes the later test for
    // exactly 1 reliable.
    double next = step > 0 ? std::min(s.zoom * 1.2, 32.0) : s.zoom / 1.2;
    if (step < 0 && next < 1.1)
        next = 1;
    // The image point under the centre is found with the old zoom and pan, so both must still be
    // unchanged here. With centre 400, pan 0 and a step from 1 to 1.2, the pan becomes 400 - 480 =
    // -80.
    const float qx = float(s.zoomCentreX - s.panX) / float(s.zoom);
    const float qy = float(s.zoomCentreY - s.panY) / float(s.zoom);
    s.panX = int(s.zoomCentreX - qx * next);
    s.panY = int(s.zoomCentreY - qy * next);
    s.zoom = next;
    if (next == 1)
        s.panX = s.panY = 0;
}

bool MoveView(CycleState& s, int dx, int dy)
{
    if (s.zoom <= 1)
        return false;
    s.panX += int(dx * s.zoom);
    s.panY += int(dy * s.zoom);
    return true;
}
