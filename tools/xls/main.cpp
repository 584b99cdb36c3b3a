// The cycle-time export tool, started by the cycle-time viewer in the working
// directory: reads "sql.txt", writes the workbook below "cnt_net" and reports its path.

#include "records/cycleexport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Every sheet keeps a temporary file open until the book is written: a range of
    // years takes more files than the usual soft limit allows this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    QDir().mkpath(QStringLiteral("cnt_net"));
    // Relative and without blanks: the viewer takes the path as the text before the
    // first blank of the report.
    const QString path = QStringLiteral("./cnt_net/DetectCycle_%1.xlsx")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")));
    if (!ExportCycleTimes(QStringLiteral("sql.txt"), path)) {
        std::printf("export failed\n");
        return 1;
    }
    std::printf("%s export finished\n", path.toLocal8Bit().constData());
    std::fflush(stdout);
    return 0;
}
