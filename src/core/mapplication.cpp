#include "core/mapplication.h"

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installEventFilter(this);
}

bool MApplication::eventFilter(QObject* watched, QEvent* event)
{
    return QApplication::eventFilter(watched, event);
}
