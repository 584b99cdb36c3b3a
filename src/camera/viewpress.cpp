// A press on a camera view: the main screen's part (button bar, showing one camera of
// the grid) comes first; what is left goes to the view's own handling.
#include <QMouseEvent>

#include "camera/cammerwidget.h"
#include "cycle/darorodava.h"

void CammerWidget::mousePressEvent(QMouseEvent* event)
{
    if (gpWin && !gpWin->ViewPressed(camera_slot))
        return;
    QWidget::mousePressEvent(event);
}
