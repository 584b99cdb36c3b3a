// shopfloor <folder> [good frames] [frames per defect class] [seed]
// Writes the synthetic shop-floor set as an installation's working directory: PARAM.db
// with camera 0's four cavity regions, the templates of stage 0, the frames in frames/
// and truth.txt (one line per frame: file, what it holds, the cavity).
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "installation.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 4) {
        std::fputs("usage: shopfloor <folder> [good frames] [frames per defect class] [seed]\n", stderr);
        return 2;
    }
    const int good = args.size() > 1 ? args[1].toInt() : 400;
    const int perClass = args.size() > 2 ? args[2].toInt() : 50;
    const unsigned seed = args.size() > 3 ? args[3].toUInt() : 1;
    if (good < 0 || good > 10000 || perClass < 0 || perClass > 10000) {
        std::fputs("shopfloor: 0..10000 frames of each kind\n", stderr);
        return 2;
    }
    std::vector<ShopFloor::Truth> truth;
    QString error;
    if (!ShopFloor::WriteSet(args[0], seed, good, perClass, &truth, &error)
        || !ShopFloor::WriteSetting(args[0], ShopFloor::Setting(), &error)) {
        std::fprintf(stderr, "shopfloor: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    QFile file(args[0] + QStringLiteral("/truth.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fputs("shopfloor: truth.txt cannot be written\n", stderr);
        return 2;
    }
    QTextStream out(&file);
    for (const ShopFloor::Truth& t : truth)
        out << t.path << '\t' << ShopFloor::DefectName(t.defect) << '\t' << t.cavity << '\n';
    std::printf("%zu frames in %s\n", truth.size(), args[0].toLocal8Bit().constData());
    return 0;
}
