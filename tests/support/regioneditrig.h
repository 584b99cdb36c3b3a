#pragma once

#include <initializer_list>
#include <memory>

#include <QPoint>
#include <QString>

#include "camera/cammerwidget.h"
#include "camera/regiondrawing.h"
#include "support/enginerig.h"
#include "support/kitrig.h"
#include "support/workdir.h"

// Camera slot 0 on the region screen with the template as image source and stage 0
// edited, in a temporary working directory, with the kit's boxes and keypads. The
// screen is the image (W x H): view points, screen units and image pixels coincide.
// Only the functions given are offered. Every global it touches is put back.
class RegionEditRig {
public:
    static constexpr int W = 400;
    static constexpr int H = 300;

    explicit RegionEditRig(std::initializer_list<int WizardPara::*> offered = {}, int screenW = W, int screenH = H);
    ~RegionEditRig();

    CammerSingleton& R() { return *view->edit_roi; }
    CameraSlotData& D() { return *view->slot_data; }

    void Press(QPoint p);
    void Release(QPoint p);
    // A move with the left button held (or none: a hover).
    void Move(QPoint p, bool held = true);
    // Steps separated by ';': "p x y" press, "m x y" move with the button held,
    // "r x y" release, "t x y" tap.
    void Run(const QString& script);
    // n rectangles of 21 x 21 image pixels along a grid, Defect, P0 100 + i, NG count 10 + i.
    void AddRectangles(int n);
    // Region i as a rectangle over the view corners, its mask rebuilt.
    void SetRectangle(int i, QRect corners, int function, int p0 = 0, int p1 = 0, int p2 = 0);

    WorkDir dir{false};
    EngineRig rig{W, H};
    KitRig kit;
    std::unique_ptr<CammerWidget> view;

private:
    int savedCameras;
    int savedSource;
    RegionEditContext savedEdit;
};
