// Cost of one frame push of the shared-memory frames on the GUI thread, with a client
// connected and announced to: eight camera views of 1280x1024 (stamp, conversion to
// I420, copy under the semaphore), and the 1920x1080 screen.
//
//   QT_QPA_PLATFORM=offscreen build/tests/bench_memoryframes [pushes]   (default 200)
// On a machine busy with other work, chrt -f 20 in front gives it the cores first, as
// the program has them on the panel.

#include "support/linkrig.h"

#include "core/wizardpara.h"
#include "netlink/linkseams.h"
#include "vision/imageglobals.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void report(const char* name, std::vector<double>& ms)
{
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("%-44s n=%zu  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", name, ms.size(), at(0.5), at(0.99),
                ms.back());
}

std::vector<double> timePushes(CNT_Net& net, int pushes)
{
    std::vector<double> ms;
    for (int i = 0; i < pushes; ++i) {
        const auto t0 = Clock::now();
        net.PushFrames();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        QCoreApplication::processEvents();
    }
    return ms;
}

std::vector<unsigned char> picture(int width, int height, int seed)
{
    std::vector<unsigned char> image(size_t(width) * height * 4);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uchar((i * 7 + size_t(seed) * 13) >> 3);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int pushes = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    const int savedW = gImageW, savedH = gImageH;
    {
        LinkRig rig;
        rig.para->video_type = 2;
        std::strcpy(rig.para->CntNet_UseName, "eth0");
        gImageW = 1280;
        gImageH = 1024;
        std::vector<std::vector<unsigned char>> views;
        for (int c = 0; c < 8; ++c) {
            views.push_back(picture(1280, 1024, c));
            rig.net->CNT_AddUseMemory(c, 1280, 1024, views.back().data());
        }
        auto client = rig.connect();
        client->setAutoAck(true);
        std::vector<double> ms = timePushes(*rig.net, pushes);
        report("8 cameras 1280x1024, stamped", ms);
    }
    {
        LinkRig rig;
        rig.para->video_type = 1;
        std::strcpy(rig.para->CntNet_UseName, "eth0");
        std::vector<unsigned char> screen = picture(1920, 1080, 9);
        const QImage grabbed(screen.data(), 1920, 1080, 1920 * 4, QImage::Format_RGB32);
        LinkSeams::SetScreenPictureHook([&] { return grabbed; });
        rig.net->CNT_AddUseMemory(0, 1920, 1080, nullptr);
        auto client = rig.connect();
        client->setAutoAck(true);
        std::vector<double> ms = timePushes(*rig.net, pushes);
        report("screen 1920x1080 (grab not included)", ms);
        LinkSeams::SetScreenPictureHook(nullptr);
    }
    gImageW = savedW;
    gImageH = savedH;
    return 0;
}
