#include "records/readfaultline.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

const QString kLineName = QStringLiteral("readFault");

// The line, kept over the rows' area as the view is laid out and resized.
class FaultLine : public QLabel {
public:
    explicit FaultLine(QAbstractItemView* view) : QLabel(view), view(view), rowsArea(view->viewport())
    {
        setObjectName(kLineName);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        rowsArea->installEventFilter(this);
    }

    void place()
    {
        const QRect rows = rowsArea->geometry();
        const int height = std::min(heightForWidth(rows.width()), rows.height());
        const bool anyRow = view->model() && view->model()->rowCount() > 0;
        setGeometry(rows.x(), anyRow ? rows.bottom() + 1 - height : rows.y(), rows.width(), height);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The rows' area is told apart by its address alone: while the view is taken down,
        // the area's last events come when the view is no longer one.
        if (watched == rowsArea && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            place();
        return false;
    }

private:
    QAbstractItemView* view;
    QWidget* rowsArea;  // the view's viewport, deleted before the line
};

}  // namespace

QLabel* ReadFaultShown(const QAbstractItemView* view)
{
    QLabel* label = view->findChild<QLabel*>(kLineName, Qt::FindDirectChildrenOnly);
    return label && !label->isHidden() ? label : nullptr;
}

void ShowReadFault(QAbstractItemView* view, const QString& line)
{
    auto* label = static_cast<FaultLine*>(view->findChild<QLabel*>(kLineName, Qt::FindDirectChildrenOnly));
    if (line.isEmpty()) {
        if (label)
            label->hide();
        return;
    }
    // A child of the view, not of its viewport: the viewport's children scroll with the
    // rows.
    if (!label)
        label = new FaultLine(view);
    // Its own sheet: the screen's rules for labels (borders, sizes) are not for this line.
    const int pixels = view->font().pixelSize() > 0 ? view->font().pixelSize() : 14;
    label->setStyleSheet(QStringLiteral("QLabel{color: rgb(190, 0, 0); background-color: rgb(255, 255, 255); "
                                        "border: 1px solid rgb(190, 0, 0); padding: 4px; font-size: %1px;}")
                             .arg(pixels));
    label->setFont(view->font());
    label->setText(line);
    label->place();
    label->show();
    label->raise();
}
