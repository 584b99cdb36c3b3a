#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <functional>

// The saver's work without its thread: one scan over the result-image slots of the
// cameras and stages in use, each pending image copied out under pMutexSaveFail, then
// written as a numbered JPEG into its result folder (kept to its count), handed to the
// removable-disk store and announced on the plant link. The GUI thread raises the
// slots' flags and keeps the values below current; the saver's thread only reads them.
class ResultImageSaver {
public:
    struct Sinks {
        // The removable-disk store: folder (absolute), base name, the image.
        std::function<void(const QString& dir, const QString& name, const QImage& image)> disk;
        // The link is switched on, its server open and a client alive.
        std::function<bool()> linkUsable;
        std::function<void(const QString& path)> sendAlarmPic;
        // The statistics report carrying the image's path relative to the working folder.
        std::function<void(const QString& relativePath)> sendStatistics;
        std::function<void(int ms)> pause;
        std::function<QDateTime()> now;
        // The file seam: puts bytes into the file path (made or emptied first), on the
        // disk before it returns; false when they are not all there. Empty: WriteSynced.
        std::function<bool(const QString& path, const QByteArray& bytes)> writeFile;
    };

    // Images of imageW x imageH; the running number goes on from nextImageNo.
    ResultImageSaver(int imageW, int imageH, qint64 nextImageNo, Sinks sinks);

    // The folders per camera, stage and kind (0 NG, 1 OK), as the main window keeps them.
    void SetFolders(const QString (&failDir)[8][8][2]);

    // Written by the GUI thread, read by the saver's.
    std::atomic<int> cameras{0};   // numCamera
    std::atomic<int> stages{0};    // gDNum
    std::atomic<int> keepNg{0};    // files kept per NG folder
    std::atomic<int> keepOk{0};    // files kept per OK folder

    // One pass over the slots in use; returns the images saved.
    int Scan();
    qint64 NextImageNo() const { return nextImageNo.load(); }

    // "%010d_yyyy-MM-dd_hh.mm.ss.zzz"
    static QString FileName(qint64 number, const QDateTime& time);
    // Deletes the oldest "*.jpg" files (by name) so that keep - 1 remain; only files count.
    static void Prune(const QString& dir, int keep);

    // An image is written under its name followed by this and renamed to its name only
    // once it is whole, so that nothing that lists, prunes, copies or reports "*.jpg"
    // ever meets half an image.
    static constexpr char kUnfinishedSuffix[] = ".part";
    // Removes what a program that ended during a write left in the folders (files ending
    // in kUnfinishedSuffix); returns how many went. Run before the thread starts.
    int RemoveUnfinished();
    // The default file seam.
    static bool WriteSynced(const QString& path, const QByteArray& bytes);

private:
    void Save(int camera, int stage, int kind, bool ngPending, bool okPending);

    QImage image;  // the one buffer every slot is copied into
    std::atomic<qint64> nextImageNo;
    QString folder[8][8][2];  // absolute paths
    QString workDir;
    Sinks sinks;
};
