// The removable-disk store and the cycle-time export on a scripted disk, for the demo:
//   diskdemo <working directory> <screenshot folder>
// Inserts a disk through the sandbox's blkid answer, hands the store NG images of two
// days, exports the cycle times of the last two days through the viewer and saves
// pictures of the viewer and its range dialog, and of the dialog over the viewer as the
// compact and the wide panel show them. Runs offscreen; never outside the sandbox.

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/pixmaps.h"
#include "platform/host.h"
#include "records/copy2movedisk.h"
#include "records/detectcyclesql.h"
#include "records/detectcyclewidget.h"
#include "uikit/dialoganswer.h"
#include "uikit/editdatetime.h"
#include "uikit/messagebox.h"
#include "vision/imageglobals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThread>

#include <cstdio>

namespace {

QImage NgImage(int n)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    QPainter p(&image);
    p.setPen(Qt::red);
    p.setFont(QFont(QStringLiteral("wqy-microhei"), 40));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("NG %1").arg(n));
    return image;
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms; waited += 20) {
        if (done())
            return true;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return done();
}

// The range dialog over the viewer as a panel of the given size shows them: each window
// drawn where it lies on the screen (a window inside another is drawn with it).
void PictureOnPanel(QSize panel, const QString& file)
{
    const int savedW = gShowW;
    const int savedH = gShowH;
    gShowW = panel.width();
    gShowH = panel.height();
    {
        DetectCycleWidget viewer(nullptr);
        ExportDialog range(&viewer);
        viewer.show();
        range.show();
        QCoreApplication::processEvents();
        QImage screen(panel, QImage::Format_RGB32);
        screen.fill(Qt::black);
        QPainter p(&screen);
        for (QWidget* window : {static_cast<QWidget*>(&viewer), static_cast<QWidget*>(&range)}) {
            if (window->isWindow())
                p.drawPixmap(window->frameGeometry().topLeft(), window->grab());
        }
        p.end();
        screen.save(file);
        viewer.closeAction();
    }
    gShowW = savedW;
    gShowH = savedH;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3 || Host::isPanel()) {
        std::fprintf(stderr, "usage: diskdemo <working directory> <screenshot folder> (outside the panel)\n");
        return 2;
    }
    const QString shots = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    FillLanStr();
    LoadPixmaps();

    QFile blkid(Host::sandboxRoot() + QStringLiteral("/host-answers/blkid"));
    QDir().mkpath(Host::sandboxRoot() + QStringLiteral("/host-answers"));
    QDir().mkpath(Host::sandboxRoot() + QStringLiteral("/proc"));
    QFile mounts(Host::systemPath(QStringLiteral("/proc/mounts")));
    if (!mounts.exists() && mounts.open(QIODevice::WriteOnly))
        mounts.close();
    if (!blkid.open(QIODevice::WriteOnly))
        return 1;
    blkid.write("/dev/mmcblk0p2: UUID=\"5e1f-42a7\" TYPE=\"ext4\"\n/dev/sda1: LABEL=\"STICK\" UUID=\"3C2A-91F0\" "
                "TYPE=\"vfat\"\n");
    blkid.close();

    // NG images of yesterday and today onto the disk.
    Copy2MoveDisk store;
    store.start();
    if (!WaitFor([&] { return !store.mountPath().isEmpty(); }, 10000))
        return 1;
    QDateTime day = QDateTime::currentDateTime().addDays(-1);
    SetAppClock([&day] { return day; });
    for (int n = 1; n <= 4; ++n) {
        if (n == 3)
            day = QDateTime::currentDateTime();
        store.add_map_actqueue(QStringLiteral("/panel/alarmimage/cam1"), QStringLiteral("%1_NG").arg(n, 6, 10, QChar('0')),
                               NgImage(n));
        WaitFor([&] { return store.queuedCount() == 0; }, 5000);
    }
    store.stop();
    SetAppClock({});

    // Some cycles, the viewer, the dialog and the export.
    DetectCycleSQL* cycles = DetectCycleSQL::Instance();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 12; ++i)
        cycles->insertDate({now.addSecs(-60 * (12 - i)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                            24.0 + (i % 4) * 0.3});
    DetectCycleWidget* viewer = DetectCycleWidget::ShowShared();
    QCoreApplication::processEvents();
    viewer->grab().save(shots + QStringLiteral("/cycle-viewer.png"));
    QString told;
    SetDialogAnswerer([&](QDialog* box) {
        if (auto* range = qobject_cast<ExportDialog*>(box)) {
            range->startField()->setDateTime(QDateTime(now.date().addDays(-1), QTime(0, 0)));
            range->endField()->setDateTime(now);
            QCoreApplication::processEvents();
            range->grab().save(shots + QStringLiteral("/cycle-export-dialog.png"));
            range->acceptedDialog();
            return int(QDialog::Accepted);
        }
        if (auto* warn = qobject_cast<WarnBox*>(box))
            told = warn->text();
        return 0;
    });
    viewer->exportData();
    WaitFor([&] { return !told.isEmpty(); }, 30000);
    SetDialogAnswerer({});
    viewer->closeAction();
    PictureOnPanel(QSize(1024, 768), shots + QStringLiteral("/cycle-export-panel-1024x768.png"));
    PictureOnPanel(QSize(1920, 1080), shots + QStringLiteral("/cycle-export-panel-1920x1080.png"));
    std::printf("disk demo: NG images by day and the cycle-time export on the scripted disk "
                "(sandbox/mnt); the export said \"%s\"\n",
                told.toUtf8().constData());
    std::fflush(stdout);
    return told == QStringLiteral("导出成功") ? 0 : 1;
}
