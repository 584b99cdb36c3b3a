#pragma once

class QRect;

// Keeps shape coordinates on the view (0..gShowW-1, 0..gShowH-1, screen units).
// Both return true when they had to change something.

// One coordinate: isX non-zero clamps into the width, zero into the height.
bool CheckInRange(int* v, int isX);

// A corner rectangle. move true (after a move): the rectangle is slid back inside
// keeping its size where it fits; false (after a resize): each corner is clamped on
// its own, so the far side stays where the operator put it.
bool CheckInRange(QRect* rect, bool move);
