#pragma once

#include <QString>

class QAbstractItemView;
class QLabel;

// Says on a list or table what kept its day from reading, so that an empty table or a
// short one is never taken for the day's whole content: the line lies over the rows'
// area (at its top while no row is shown, else at its bottom, over the last rows),
// wrapped to its width, in the view's own font. An empty line takes it away.
void ShowReadFault(QAbstractItemView* view, const QString& line);

// The line shown on view; null when none is.
QLabel* ReadFaultShown(const QAbstractItemView* view);
