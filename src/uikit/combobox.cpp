/*
 * A press on the box is caught by a filter the box installs on itself, announced through
 * clicked(), then passed on, so the normal handling still follows.
 */
#include "uikit/combobox.h"

#include <QEvent>
#include <QListView>
#include <QStandardItemModel>

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    popupView = new QListView(this);
    setView(popupView);
}

void ComboBox::setItemHeight(int height)
{
    setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item{height:%1px;}").arg(height) +
                  QStringLiteral("QComboBox::tab-bar{border-width:0px;}"));
}

void ComboBox::setItemWidth(int width)
{
    popupView->setFixedWidth(width);
}

void ComboBox::setItemOffered(int index, bool offered)
{
    // Disabling the item keeps stepping from reaching it, while hiding its row only affects the
    // popup; a model of another class gets the hiding alone.
    if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
        if (QStandardItem* item = items->item(index))
            item->setEnabled(offered);
    }
    popupView->setRowHidden(index, !offered);
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QComboBox::eventFilter(watched, event);
}
