#pragma once

#include <QFuture>
#include <QObject>
#include <atomic>

// The removable-disk image copier: one instance, one worker on the global thread pool
// that makes a pass every 50 ms until it is stopped.
class Copy2MoveDisk : public QObject {
    Q_OBJECT
public:
    static Copy2MoveDisk* getInstance();

    void setSaveDays(int days);
    int saveDays() const { return save_days; }
    // Starts the worker unless it runs already.
    void start();
    // Asks the worker to leave its loop and waits until it has.
    void stop();
    // From start until the worker has left its loop.
    bool isRunning() const { return running; }

private:
    Copy2MoveDisk() = default;
    void work();

    std::atomic<int> save_days{31};
    std::atomic<bool> running{false};
    std::atomic<bool> stop_flag{false};
    QFuture<void> worker;
};
