#include "vision/imaging/checkinrange.h"

#include "vision/imageglobals.h"

#include <QRect>
#include <algorithm>

namespace {

int ClampTo(int v, int limit)
{
    return std::clamp(v, 0, std::max(0, limit - 1));
}

// Slides the span [a, b] (either order) into 0..limit-1 without changing its length
// when it fits; a span longer than the view is clamped at both ends.
void SlideInto(int& a, int& b, int limit)
{
    const int hi = std::max(0, limit - 1);
    const int lo_v = std::min(a, b);
    const int hi_v = std::max(a, b);
    int delta = 0;
    if (hi_v - lo_v > hi) {
        a = ClampTo(a, limit);
        b = ClampTo(b, limit);
        return;
    }
    if (lo_v < 0)
        delta = -lo_v;
    else if (hi_v > hi)
        delta = hi - hi_v;
    a += delta;
    b += delta;
}

}  // namespace

bool CheckInRange(int* v, int isX)
{
    if (!v)
        return false;
    const int before = *v;
    *v = ClampTo(*v, isX ? gShowW : gShowH);
    return *v != before;
}

bool CheckInRange(QRect* rect, bool move)
{
    if (!rect)
        return false;
    int x1, y1, x2, y2;
    rect->getCoords(&x1, &y1, &x2, &y2);
    const QRect before = *rect;
    if (move) {
        SlideInto(x1, x2, gShowW);
        SlideInto(y1, y2, gShowH);
    } else {
        x1 = ClampTo(x1, gShowW);
        x2 = ClampTo(x2, gShowW);
        y1 = ClampTo(y1, gShowH);
        y2 = ClampTo(y2, gShowH);
    }
    rect->setCoords(x1, y1, x2, y2);
    return *rect != before;
}
