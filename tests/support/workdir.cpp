/*
 * Gives a test its own temporary working directory and the helpers to run the program in it and
 * read what it left behind. The constructor copies the installation layout if asked and makes the
 * folder current; runProgram builds on startProgram, which sets the child's environment. The
 * current directory belongs to the whole process, so nested objects must end in reverse order.
 */
#include "support/workdir.h"

#include "buildpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

bool CopyTree(const QString& from, const QString& to)
{
    QDir src(from);
    if (!src.exists() || !QDir().mkpath(to))
        return false;
    // Hidden entries have to be asked for, or dot files would be left out of the copy.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path is taken relative to the source: with from = /a, the file /a/b/c.txt lands in
        // to/b/c.txt.
        const QString target = QDir(to).filePath(src.relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            // QFile::copy does not overwrite, so a file already at the target also ends the copy
            // here; what was copied before it stays.
            return false;
        }
    }
    return true;
}

QStringList GlogFileMessages(const QString& path, const QString& severities)
{
    QStringList out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // "I20261212 09:38:29.313634  7131 main.cpp:48] text"
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The first "] " ends the prefix, so a message that contains "] " itself is kept whole.
        // Lines without one, such as the later lines of a multi-line message, are skipped.
        const int end = line.indexOf("] ");
        if (!line.isEmpty() && severities.contains(QLatin1Char(line.at(0))) && end > 0)
            out << QString::fromUtf8(line.mid(end + 2));
    }
    return out;
}

QStringList GlogMessages(const QString& folder, const QString& severities)
{
    QStringList out;
    // glog also writes warnings and errors to the INFO file, so these files serve all severities.
    // Their names carry date and time, which makes name order time order for one program on one
    // host.
    for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.INFO.*"}, QDir::Files | QDir::NoSymLinks, QDir::Name))
        out << GlogFileMessages(fi.filePath(), severities);
    return out;
}

QStringList LinesWith(const QString& text, const QString& piece)
{
    QStringList lines;
    for (const QString& line : text.split('\n'))
        if (line.contains(piece))
            lines << line;
    return lines;
}

int CountOf(const QString& file, const QString& sql)
{
    const QString connection = QStringLiteral("countOf");
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            n = q.value(0).toInt();
        // Releases the query's hold on the connection before it is closed.
        q = QSqlQuery();
        db.close();
    }
    // Must stay outside the block above: Qt requires that no QSqlDatabase or QSqlQuery object
    // still uses a connection when it is removed.
    QSqlDatabase::removeDatabase(connection);
    return n;
}

WorkDir::WorkDir(bool withLayout)
{
    previous = QDir::currentPath();
    valid = dir.isValid() && (!withLayout || CopyTree(QStringLiteral(MOULD_LAYOUT_DIR), dir.path()));
    if (valid)
        valid = QDir::setCurrent(dir.path());
}

WorkDir::~WorkDir()
{
    // Leaves the folder before the dir member is destroyed, which deletes it.
    QDir::setCurrent(previous);
}

int WorkDir::runProgram(int runMs, QString* output, const QProcessEnvironment& extra) const
{
    QProcess p;
    startProgram(p, runMs, extra);
    // Its end is waited for; the margin only bounds a program that does not end, far
    // above what a start takes on a machine busy on every core.
    const bool ended = p.waitForFinished(runMs + 120000);
    if (output)
        *output = QString::fromUtf8(p.readAll());
    if (!ended) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // A crash gives -1 like a timeout does, so the output is the means to tell them apart.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void WorkDir::startProgram(QProcess& p, int runMs, const QProcessEnvironment& extra) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MOULD_PANEL"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MOULD_RUN_MS"), QString::number(runMs));
    // The plant link listens on any free port unless a test names one.
    env.insert(QStringLiteral("MOULD_CNT_PORT"), QStringLiteral("0"));
    // Applied last, so a test can override each default above and even bring back MOULD_PANEL.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    // Error output joins standard output, so the readAll in runProgram returns both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(MOULD_APP_PATH), {});
}

QString WorkDir::readText(const QString& relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void WorkDir::writeText(const QString& relative, const QByteArray& content) const
{
    // Opening a file for writing does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(file(relative)).path());
    QFile f(file(relative));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}
