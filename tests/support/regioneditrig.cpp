/*
 * Shows one camera view for region editing and plays the user on it. The constructor saves the
 * globals, sets its own and then builds the view; the destructor goes the other way round. Run
 * turns a script into Press, Move and Release, while SetRectangle and AddRectangles skip the mouse
 * and write the region data directly.
 */
#include "support/regioneditrig.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include "camera/cameraglobals.h"
#include "core/cycleglobals.h"
#include "vision/cameraslotdata.h"
#include "vision/cammersingleton.h"
#include "vision/imageglobals.h"
#include "vision/regionfunctions.h"

RegionEditRig::RegionEditRig(std::initializer_list<int WizardPara::*> offered, int screenW, int screenH)
    : kit(screenW, screenH), savedCameras(numCamera), savedSource(gSource), savedEdit(RegionEdit())
{
    // All of these are switched off first, so a function is on only when the test names its field.
    for (int WizardPara::*f :
         {&WizardPara::enable_defect_detect, &WizardPara::enable_spot_detect, &WizardPara::enable_ignore_area,
          &WizardPara::enable_manual_edit, &WizardPara::enable_black_area, &WizardPara::enable_white_area,
          &WizardPara::enable_similarity, &WizardPara::enable_white_number, &WizardPara::enable_black_number,
          &WizardPara::enable_distance})
        rig.para.*f = 0;
    for (int WizardPara::*f : offered)
        rig.para.*f = 1;
    if (screenW != W || screenH != H)
        SetImageGeometry(W, H, screenW, screenH, false);
    numCamera = 1;
    gSource = 0;
    RegionEdit() = RegionEditContext();
    view = std::make_unique<CammerWidget>(nullptr, 0);
    view->setGeometry(0, 0, screenW, screenH);
    view->show();
}

RegionEditRig::~RegionEditRig()
{
    // As a member the view would outlive this body, so it is reset here while the globals it was
    // built with are still in place.
    view.reset();
    numCamera = savedCameras;
    gSource = savedSource;
    RegionEdit() = savedEdit;
}

void RegionEditRig::Press(QPoint p)
{
    QTest::mousePress(view.get(), Qt::LeftButton, {}, p);
}

void RegionEditRig::Release(QPoint p)
{
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, p);
}

void RegionEditRig::Move(QPoint p, bool held)
{
    // A move has no button of its own; a drag shows only in the set of buttons held. sendEvent
    // delivers at once, so the effect is there on return.
    QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
}

void RegionEditRig::Run(const QString& script)
{
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "p 10 10; m 40 30; r 40 30" is a drag. A missing number reads as 0 and an unknown letter
        // is skipped.
        const QStringList w = step.simplified().split(QLatin1Char(' '));
        const QPoint p(w.value(1).toInt(), w.value(2).toInt());
        if (w[0] == QLatin1String("p"))
            Press(p);
        else if (w[0] == QLatin1String("m"))
            Move(p);
        else if (w[0] == QLatin1String("r"))
            Release(p);
        else if (w[0] == QLatin1String("t"))
            Press(p), Release(p);
    }
}

void RegionEditRig::SetRectangle(int i, QRect corners, int function, int p0, int p1, int p2)
{
    ClustomRect& r = R().rect_shape[0][i];
    r.rect = corners;
    r.setImageRect();
    R().roi_type[0][i] = CammerSingleton::kRect;
    R().algorithm[0][i] = function;
    R().min_size[0][i] = p0;
    R().sensibility[0][i] = p1;
    R().max_area[0][i] = p2;
    D().edit_mask[0][i] = r.UpdateMask();
    // The count only grows here: setting region 2 makes it 3, and setting region 0 afterwards
    // leaves it at 3.
    R().roi_count[0] = std::max(R().roi_count[0], i + 1);
}

void RegionEditRig::AddRectangles(int n)
{
    for (int i = 0; i < n; ++i) {
        // Ten to a row: i = 12 gives x = 86, y = 60. Six rows, 60 rectangles, fit into the image
        // height of 300.
        const int x = 10 + (i % 10) * 38, y = 10 + (i / 10) * 50;
        SetRectangle(i, QRect(QPoint(x, y), QPoint(x + 20, y + 20)), kFuncDefect, 100 + i);
        R().roi_ng_count[0][i] = 10 + i;
    }
    // Sets the count outright, so a smaller n drops regions left from before.
    R().roi_count[0] = n;
}
