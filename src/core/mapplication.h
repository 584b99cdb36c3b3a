#pragma once

#include "core/touchfilter.h"

#include <QApplication>

// The application object. The panel's touch filter sees every event first.
class MApplication : public QApplication {
    Q_OBJECT
public:
    MApplication(int& argc, char** argv);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TouchFilter touchFilter;
};
