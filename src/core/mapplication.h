#pragma once

#include "core/touchfilter.h"

#include <QApplication>

#include <functional>

// The application object. The panel's touch filter sees every event first.
class MApplication : public QApplication {
    Q_OBJECT
public:
    MApplication(int& argc, char** argv);

    // The wait between the touch calibration and the reboot; a real sleep unless a test
    // replaces it. Returns the one it replaced.
    using Sleep = std::function<void(int ms)>;
    Sleep SetSleep(Sleep sleep);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TouchFilter touchFilter;
    Sleep sleep;
};
