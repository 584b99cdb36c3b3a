// shopfloorreport [--good N] [--per-class N] [--seed S] [--keep <folder>] [--detect <tool>]
//                 [--setting filter,sensitivity,area]... [--search offset]... [--turn degrees]
// Writes the synthetic shop-floor set (see shopfloor), judges every frame with the
// detection tool under each setting and search, and prints one row per run: false
// alarms over the good frames, and for each defect class the share caught in the right
// cavity (its own region NG). Defaults: 400 good frames, 50 per class, seed 1, the
// settings 1,20,0 3,30,10 2,25,4 2,12,0 2,10,0, the operator's offset 20 and the whole
// frame, and the detection tool of this build (--detect: another build's, to compare).
#include "buildpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

#include <glog/logging.h>
#include <map>

#include "installation.h"

namespace {

using namespace ShopFloor;

// What the command line asks for. The two lists stay empty until Parse has seen every argument, so
// that it can tell whether to fill in the defaults.
struct Options {
    int good = 400;
    int perClass = 50;
    unsigned seed = 1;
    QString keep;
    QString detect = QStringLiteral(MOULD_TOOLS_DIR "/detect");
    std::vector<Setting> settings;
    std::vector<int> searches;
    int turn = 2;
};

bool Parse(const QStringList& args, Options* o)
{
    // Arguments are taken as key and value pairs. A last key without a value is never reached
    // here; the odd count rejects it after the loop.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--good"))
            o->good = value.toInt();
        else if (key == QLatin1String("--per-class"))
            o->perClass = value.toInt();
        else if (key == QLatin1String("--seed"))
            o->seed = value.toUInt();
        else if (key == QLatin1String("--keep"))
            o->keep = value;
        else if (key == QLatin1String("--detect"))
            o->detect = value;
        else if (key == QLatin1String("--search"))
            o->searches.push_back(value.toInt());
        else if (key == QLatin1String("--turn"))
            o->turn = value.toInt();
        else if (key == QLatin1String("--setting")) {
            // Exactly three parts are needed: 3,30,10 gives filter 3, sensitivity 30 and area 10.
            // Search and turn are not part of it, as main sets them for each run.
            const QStringList p = value.split(QLatin1Char(','));
            if (p.size() != 3)
                return false;
            Setting s;
            s.filter = p[0].toInt();
            s.sensitivity = p[1].toInt();
            s.area = p[2].toInt();
            o->settings.push_back(s);
        } else {
            return false;
        }
    }
    if (args.size() % 2 || o->good < 0 || o->perClass < 0 || o->good + o->perClass == 0)
        return false;
    // The defaults apply only when no --setting was given; a single one replaces the whole list
    // rather than adding to it. The same goes for --search.
    if (o->settings.empty())
        o->settings = {{1, 20, 0}, {3, 30, 10}, {2, 25, 4}, {2, 12, 0}, {2, 10, 0}};
    if (o->searches.empty())
        o->searches = {20, 8000};
    return true;
}

// The regions found NG in each judged frame, from the detection tool's lines.
bool Judge(const QString& detect, const QString& dir, const std::vector<Truth>& truth,
           QHash<QString, QList<int>>* ng, QString* error)
{
    // All frames go to the tool in one process, so each setting costs one start and the output has
    // to be split by frame again below.
    QStringList args{dir, QStringLiteral("0"), QStringLiteral("0")};
    for (const Truth& t : truth)
        args << t.path;
    QProcess p;
    p.start(detect, args);
    // There is no time limit, as a large set may take long. Failing to start, crashing or an exit
    // code above 1 ends the run; codes 0 and 1 both leave output to read.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    // Takes the region's number and its verdict. From "  region  3 area 12 NG" it captures 3 and
    // NG. The two leading spaces set these lines apart from the frame lines.
    static const QRegularExpression region(QStringLiteral("^  region +(\\d+) .* (OK|NG)( |$)"));
    QString current;
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // An unindented line ending in .bmp opens a new frame, and the region lines after it
        // belong to that frame. Its text becomes the key that main looks up by Truth::path, so the
        // tool must print each path exactly as it was passed.
        if (line.endsWith(QLatin1String(".bmp")) && !line.startsWith(QLatin1Char(' '))) {
            current = line;
            (*ng)[current];
            continue;
        }
        const QRegularExpressionMatch m = region.match(line);
        // OK regions are not recorded, and neither is a region line that comes before any frame.
        if (m.hasMatch() && m.captured(2) == QLatin1String("NG") && !current.isEmpty())
            (*ng)[current] << m.captured(1).toInt();
    }
    return true;
}

}  // namespace

// Writes the images once, then for each search and setting rewrites PARAM.db, runs the tool over
// all frames and prints a row. With the defaults that is 2 searches by 5 settings, 10 rows over
// identical frames.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FLAGS_minloglevel = 2;  // the settings' load notes are not the report
    Options o;
    if (!Parse(app.arguments().mid(1), &o)) {
        std::fputs("usage: shopfloorreport [--good N] [--per-class N] [--seed S] [--keep <folder>] [--detect <tool>] "
                   "[--setting filter,sensitivity,area]... [--search offset]... [--turn degrees]\n",
                   stderr);
        return 2;
    }
    QTemporaryDir temp;
    // The temporary folder deletes itself with its contents when main returns; a folder given with
    // --keep stays.
    const QString dir = o.keep.isEmpty() ? temp.path() : QDir(o.keep).absolutePath();
    std::vector<Truth> truth;
    QString error;
    if (!WriteSet(dir, o.seed, o.good, o.perClass, &truth, &error)) {
        std::fprintf(stderr, "shopfloorreport: %s\n", error.toLocal8Bit().constData());
        return 2;
    }

    std::printf("%d good frames, %d of each defect class, seed %u, turns searched +/- %d degrees\n", o.good,
                o.perClass, o.seed, o.turn);
    std::printf("%-8s %-12s %-14s", "search", "setting", "false alarms");
    for (int c = 1; c <= kDefectClasses; ++c)
        std::printf(" %-13s", DefectName(Defect(c)));
    std::printf("\n");
    for (int search : o.searches) {
        // Taken by copy, since search and turn are overwritten for this run.
        for (Setting s : o.settings) {
            s.search = search;
            s.turn = o.turn;
            // Fresh for each run: Judge appends to the lists, so a shared hash would carry NG
            // regions over from the previous setting.
            QHash<QString, QList<int>> ng;
            if (!WriteSetting(dir, s, &error) || !Judge(o.detect, dir, truth, &ng, &error)) {
                std::fprintf(stderr, "shopfloorreport: %s\n", error.toLocal8Bit().constData());
                return 2;
            }
            int falseAlarms = 0, good = 0;
            std::map<int, std::pair<int, int>> caught;  // class -> caught, total
            for (const Truth& t : truth) {
                const QList<int> regions = ng.value(t.path);
                if (t.defect == Defect::None) {
                    ++good;
                    // Counts frames, not regions: a good frame with three NG regions is one false
                    // alarm.
                    falseAlarms += regions.isEmpty() ? 0 : 1;
                } else {
                    auto& c = caught[int(t.defect)];
                    ++c.second;
                    // Only the defect's own cavity counts. A defect in cavity 2 with regions 1 and
                    // 3 NG is a miss, though the frame as a whole was rejected.
                    c.first += regions.contains(t.cavity) ? 1 : 0;
                }
            }
            const QString name = QStringLiteral("%1,%2,%3").arg(s.filter).arg(s.sensitivity).arg(s.area);
            // A search of 8000 or more is shown as "frame". The strings behind qPrintable are
            // temporaries that live until this printf ends, so the pointers must not be kept
            // beyond it.
            std::printf("%-8s %-12s %-14s", search >= 8000 ? "frame" : qPrintable(QString::number(search)),
                        qPrintable(name), qPrintable(QStringLiteral("%1 / %2").arg(falseAlarms).arg(good)));
            for (int c = 1; c <= kDefectClasses; ++c) {
                // A class without frames gets a zero pair here and prints "-", which also avoids
                // dividing by zero. Otherwise 47 caught of 50 prints as 94.0 %.
                const auto& [hit, total] = caught[c];
                std::printf(" %-13s", qPrintable(total ? QStringLiteral("%1 %").arg(100.0 * hit / total, 0, 'f', 1)
                                                       : QStringLiteral("-")));
            }
            std::printf("\n");
            // Shows each row as soon as its run ends, even when the output goes to a pipe or a
            // file.
            std::fflush(stdout);
        }
    }
    // Zero means that every run was completed, however many false alarms or misses the table
    // shows.
    return 0;
}
