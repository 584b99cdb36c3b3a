#pragma once

#include <QFuture>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>

// The removable-disk image store: every result image the saver writes is queued here
// and copied by one worker (a pass every 50 ms on the global thread pool) onto the USB
// disk mounted on "/mnt", into "/monitor_<disk_id>/yyyyMMdd/<result folder>/<name>.jpg".
// Day folders beyond keep_days are removed, oldest first, never today's; nothing is
// written unless the disk is confirmed mounted on /mnt at that moment.
class Copy2MoveDisk : public QObject {
    Q_OBJECT
public:
    static Copy2MoveDisk* getInstance();

    // The program uses getInstance; tests make stores of their own. Reads the panel's
    // folder id from blkid.
    Copy2MoveDisk();
    ~Copy2MoveDisk() override;

    void setSaveDays(int days);
    int saveDays() const { return keep_days; }
    // Starts the worker unless it runs already.
    void start();
    // Asks the worker to leave its loop and waits until it has.
    void stop();
    // From start until the worker has left its loop.
    bool isRunning() const { return running; }

    // Saver thread: queues one image written in dir (a folder below "alarmimage") as
    // name.jpg. Dropped while no disk is mounted or when 11 images wait already. The
    // worker makes the day folder when it writes there first, and prunes the days then.
    void add_map_actqueue(QString dir, QString name, QImage image);

    // One detection-and-mount step of the worker.
    void find_movedisk();
    // Unmounts "/mnt" once for every mount of it the system lists.
    void clear_mount();
    // One worker pass without its pause: detection, the reported state, one image.
    void pass();
    // Writes the oldest queued image while the disk is confirmed mounted; false when
    // nothing was written.
    bool writeNext();

    // "/mnt" while a disk is mounted, empty otherwise; any thread.
    QString mountPath() const;
    QString diskId() const { return disk_id; }
    int queuedCount() const;
    // Passes the worker has made since the store was made.
    int passCount() const { return passes; }

signals:
    void diskStateChange(bool inserted);

private:
    void work();
    void setMount(const QString& path, const QString& device);
    void prune(const QString& panelFolder);

    std::atomic<bool> stop_flag{false};
    QFuture<void> worker;
    QMap<QString, QImage> map_actqueue;
    mutable QMutex queue_mutex;
    mutable QMutex mount_mutex;  // guards mount_path and mounted_device
    QString mount_path;
    QString mounted_device;
    QString disk_id;
    std::atomic<int> keep_days{31};
    std::atomic<bool> running{false};
    std::atomic<int> passes{0};
    // The state the signal last reported; survives stop and start.
    bool isFindDisk = false;
};
