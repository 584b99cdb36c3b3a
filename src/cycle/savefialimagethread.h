#pragma once

#include <QThread>

// The background saver of result images. It is started by the main window once the
// result-image slots exist; until it saves images it only waits to be stopped.
class SaveFialImageThread : public QThread {
    Q_OBJECT
public:
    explicit SaveFialImageThread(QObject* parent = nullptr) : QThread(parent) {}
    // Ends the thread and waits for it (the program never does; tests do).
    ~SaveFialImageThread() override;

protected:
    void run() override { exec(); }
};

extern SaveFialImageThread* gpSaveFialImageThread;
