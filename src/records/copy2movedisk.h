#pragma once

#include <QFuture>
#include <QObject>
#include <atomic>

// The removable-disk image copier: one instance, one worker on the global thread pool.
class Copy2MoveDisk : public QObject {
    Q_OBJECT
public:
    static Copy2MoveDisk* getInstance();

    void setSaveDays(int days);
    int saveDays() const { return save_days; }
    void start();
    bool isRunning() const { return running; }

private:
    Copy2MoveDisk() = default;
    void work();

    std::atomic<int> save_days{31};
    std::atomic<bool> running{false};
    QFuture<void> worker;
};
