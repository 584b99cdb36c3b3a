// cycleinstall <working-dir> <cameras> <screen WxH> <mould delay, 0.1 s>
// Makes an installation folder run whole machine cycles on simulated cameras: the
// settings for cycles of the mould stage on input 0, the stage's regions (in units of
// the given screen) and templates for every camera, and below sandbox/camsim the
// simulated cameras serving a good moulding (image 1) and one with a foreign object in
// the first region (image 2; "show all 2" in sandbox/camsim/commands switches to it).
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include "support/cycleinstall.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(3));
    const int cameras = args.value(2).toInt();
    const int delay = args.value(4).toInt();
    if (args.size() != 5 || !size.hasMatch() || cameras < 1 || cameras > 8 || delay < 0 || delay > 600 ||
        !QDir(args[1]).exists()) {
        std::fprintf(stderr, "usage: cycleinstall <working-dir> <cameras 1..8> <screen WxH> <mould delay 0..600>\n");
        return 2;
    }
    const QString dir = args[1];
    const QSize screen(size.captured(1).toInt(), size.captured(2).toInt());
    const GridMould mould(cv::Size(1280, 1024), true);
    if (!CycleInstall::WriteSettings(dir, delay) || !CycleInstall::Write(dir, mould, cameras, screen) ||
        !SimCameras::WriteConfig(QDir(dir).filePath(QStringLiteral("sandbox/camsim")),
                                 CycleInstall::Cameras(mould, cameras), 10) ||
        !SimCameras::LinkLibraries(QDir(dir).filePath(QStringLiteral("sandbox/lib")))) {
        std::fprintf(stderr, "cycleinstall: %s could not be written\n", qPrintable(dir));
        return 1;
    }
    std::printf("%d camera(s) with 20 regions on stage 2, frames in %s\n", cameras,
                qPrintable(QDir(dir).filePath(QStringLiteral("sandbox/camsim"))));
    return 0;
}
