// Saves a picture of the whole screen of the current display:
//   screengrab <file.png> [--against <earlier.png>]
// It prints "blank" when the whole screen is one colour (nothing drawn on it yet) and,
// given an earlier picture, "differs <n>": the number of pixels that are not as they
// were there (every pixel when the earlier one cannot be read or has another size). The
// demo waits on these for the program to draw what a touch asked for.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstring>

namespace {

bool OneColour(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

qint64 DifferingPixels(const QImage& now, const QImage& earlier)
{
    if (earlier.size() != now.size())
        return qint64(now.width()) * now.height();
    qint64 n = 0;
    for (int y = 0; y < now.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(now.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(earlier.constScanLine(y));
        for (int x = 0; x < now.width(); ++x)
            n += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool against = argc == 4 && std::strcmp(argv[2], "--against") == 0;
    if (argc != 2 && !against) {
        std::fprintf(stderr, "usage: screengrab <file.png> [--against <earlier.png>]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    const QImage now = shot.toImage().convertToFormat(QImage::Format_RGB32);
    if (OneColour(now))
        std::printf("blank\n");
    if (against) {
        QImage earlier(QString::fromLocal8Bit(argv[3]));
        if (!earlier.isNull())
            earlier = earlier.convertToFormat(QImage::Format_RGB32);
        std::printf("differs %lld\n", static_cast<long long>(DifferingPixels(now, earlier)));
    }
    return 0;
}
