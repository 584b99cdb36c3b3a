/*
 * Puts simulated cameras in place of the vendor libraries. The constructor writes the
 * configuration and images, links the vendor names to the simulated library, drops the program's
 * old bindings and then opens the same library itself for Command and Feature. The sandbox root is
 * taken from Host, so the working directory has to be set up before an object is made.
 */
#include "support/simcameras.h"

#include "buildpaths.h"

#include <dlfcn.h>

#include <limits>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <opencv2/imgcodecs.hpp>

#include "camera/sdk/sdklibrary.h"
#include "platform/host.h"

bool SimCameras::WriteConfig(const QString& dir, const std::vector<Camera>& cameras, int fps)
{
    if (!QDir().mkpath(dir))
        return false;
    QFile conf(QDir(dir).filePath("cameras.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&conf);
    out << "fps " << fps << '\n';
    for (size_t i = 0; i < cameras.size(); ++i) {
        // Folders count from 1 and images from 0: the first camera's second image is cam1/001.png.
        // The configuration names the folder relative to dir.
        const QString folder = QStringLiteral("cam%1").arg(i + 1);
        QDir(dir).mkpath(folder);
        for (size_t k = 0; k < cameras[i].images.size(); ++k) {
            const QString file = QDir(dir).filePath(QStringLiteral("%1/%2.png").arg(folder).arg(k, 3, 10, QChar('0')));
            if (!cv::imwrite(file.toStdString(), cameras[i].images[k]))
                return false;
        }
        out << "camera " << cameras[i].family << ' ' << cameras[i].serial << ' ' << folder
            << (cameras[i].mono ? " mono" : "") << '\n';
    }
    return true;
}

bool SimCameras::LinkLibraries(const QString& sandboxLib)
{
    if (!QDir().mkpath(sandboxLib))
        return false;
    bool ok = true;
    for (const char* name : {"libgxiapi.so", "libueye_api.so", "libMVSDK.so", "libMvCameraControl.so"}) {
        const QString link = QDir(sandboxLib).filePath(name);
        // QFile::link fails on a name that exists, so a link from an earlier run is removed first.
        // The link call stands left of && so that the remaining names are still tried after a
        // failure.
        QFile::remove(link);
        ok = QFile::link(QStringLiteral(MOULD_CAMSIM_PATH), link) && ok;
    }
    return ok;
}

SimCameras::SimCameras(const std::vector<Camera>& cameras, int fps)
{
    WriteConfig(QDir(Host::sandboxRoot()).filePath("camsim"), cameras, fps);
    LinkLibraries(QDir(Host::sandboxRoot()).filePath("lib"));
    ResetCameraSdks();
    // The same object the program's tables bind to (the loader keeps one copy).
    void* library = dlopen(MOULD_CAMSIM_PATH, RTLD_NOW | RTLD_LOCAL);
    // The handle is not closed, which keeps both function pointers valid. If the library or a
    // symbol is not found they stay null: Command then returns -1 and Feature NaN.
    if (library) {
        command = reinterpret_cast<CommandCall>(dlsym(library, "camsim_command"));
        feature = reinterpret_cast<FeatureCall>(dlsym(library, "camsim_feature"));
    }
    Command(QStringLiteral("reset"));
}

SimCameras::~SimCameras()
{
    Command(QStringLiteral("stop"));
    ResetCameraSdks();
}

int SimCameras::Command(const QString& line)
{
    return command ? command(line.toLatin1().constData()) : -1;
}

double SimCameras::Feature(int n, const QString& name) const
{
    double value = 0;
    // NaN is unequal to everything, itself included, so a caller has to test for it with
    // std::isnan rather than ==.
    if (!feature || feature(n, name.toLatin1().constData(), &value) != 0)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

cv::Mat UniformImage(cv::Size size, int value, bool colour)
{
    return cv::Mat(size, colour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(value));
}
