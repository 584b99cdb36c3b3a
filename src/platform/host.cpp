/*
 * Gives the program its access to the operating system: commands, system files, libraries, the
 * network and the host name. When MOULD_PANEL is "1", calls go to the real system. Otherwise a
 * folder named sandbox under the working directory stands in for it: system paths are redirected
 * there, captured commands get prepared answers from files, and mounting only edits a text file.
 * Simple file commands on the working directory's own files are still carried out. Each command
 * requested in this mode is logged with what became of it, so changing the working directory moves
 * both the sandbox and its log.
 */
#include "platform/host.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace Host {
namespace {

const QStringList kRerootedPrefixes = {"/dev", "/etc", "/proc", "/sys", "/mnt"};

QString quoteForLog(const QString& arg)
{
    // An empty argument is quoted too, otherwise it would vanish from the logged line.
    if (!arg.isEmpty() && !arg.contains(QRegularExpression(QStringLiteral("[\\s'\"\\\\;&|$`]"))))
        return arg;
    QString q = arg;
    // Backslashes are doubled before the quotation marks are escaped; the other way round, the
    // backslashes just added would be doubled as well.
    q.replace('\\', QStringLiteral("\\\\")).replace('"', QStringLiteral("\\\""));
    return '"' + q + '"';
}

void logCommand(const QString& program, const QStringList& args, const char* how)
{
    static QMutex lock;
    // The lock is held until the line is flushed: the stream is destroyed first, then the file,
    // then the locker. Entries from several threads therefore don't mix.
    QMutexLocker locker(&lock);
    QDir().mkpath(sandboxRoot());
    QFile file(commandLogPath());
    // Logging is best effort: when the file can't be opened the entry is lost and the command's
    // result is unaffected.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QStringList words{quoteForLog(program)};
    for (const QString& a : args)
        words << quoteForLog(a);
    QTextStream out(&file);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) << ' ' << how << ' '
        << words.join(' ') << '\n';
}

// A path of the working directory's own files: relative without "..", or absolute
// below the working directory.
bool isOwnPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The ".." parts are resolved in the text alone, without following links. With /work as
    // working directory, "a/../b" becomes /work/b and is accepted, while "../b" becomes /b and is
    // not.
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const QString root = QDir::cleanPath(QDir::currentPath());
    // The added slash keeps a neighbour such as /work2 from passing as part of /work.
    return clean == root || clean.startsWith(root + '/');
}

struct FileCommand {
    QStringList options;  // single-letter flags, e.g. "f", "r", "p"
    QStringList paths;
};

FileCommand split(const QStringList& args)
{
    FileCommand c;
    for (const QString& a : args) {
        // Joined flags are taken apart, so "-rf" gives "r" and "f"; a lone "-" counts as a path.
        if (a.startsWith('-') && a.size() > 1) {
            for (int i = 1; i < a.size(); ++i)
                c.options << QString(a.at(i));
        } else {
            c.paths << a;
        }
    }
    return c;
}

bool copyRecursively(const QString& from, const QString& to)
{
    QFileInfo src(from);
    if (src.isDir()) {
        if (!QDir().mkpath(to))
            return false;
        const QDir dir(from);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!copyRecursively(dir.filePath(name), QDir(to).filePath(name)))
                return false;
        }
        return true;
    }
    QString target = to;
    if (QFileInfo(to).isDir())
        target = QDir(to).filePath(src.fileName());
    // QFile::copy refuses to overwrite, so an existing target has to go first.
    if (QFile::exists(target))
        QFile::remove(target);
    return QFile::copy(from, target);
}

// cp, mv, rm and mkdir on the working directory's own files, done with Qt.
// Returns -2 when the command is not one of those or touches other paths.
int runFileCommand(const QString& program, const QStringList& args)
{
    const QString name = QFileInfo(program).fileName();
    if (name != QLatin1String("cp") && name != QLatin1String("mv") && name != QLatin1String("rm") &&
        name != QLatin1String("mkdir"))
        return -2;
    const FileCommand c = split(args);
    if (c.paths.isEmpty())
        return 1;
    // Every path is checked before the first change, so a command is either handled here or
    // declined untouched. Wildcards are declined because no shell expands them here.
    for (const QString& p : c.paths) {
        if (!isOwnPath(p) || p.contains('*') || p.contains('?'))
            return -2;
    }
    const bool recursive = c.options.contains("r") || c.options.contains("R");
    if (name == QLatin1String("mkdir")) {
        bool ok = true;
        // The earlier result stands last in the expression, so the remaining folders are still
        // tried after one fails.
        for (const QString& p : c.paths)
            ok = (c.options.contains("p") ? QDir().mkpath(p) : QDir().mkdir(p)) && ok;
        return ok ? 0 : 1;
    }
    if (name == QLatin1String("rm")) {
        bool ok = true;
        for (const QString& p : c.paths) {
            QFileInfo fi(p);
            // exists() follows links and is false for a link whose target is gone; the second test
            // lets such a link be removed as well.
            if (!fi.exists() && !fi.isSymLink()) {
                ok = ok && c.options.contains("f");
                continue;
            }
            // A link to a folder is removed as a link, leaving the folder's contents alone. A real
            // folder needs the recursive flag.
            if (fi.isDir() && !fi.isSymLink())
                ok = (recursive && QDir(p).removeRecursively()) && ok;
            else
                ok = QFile::remove(p) && ok;
        }
        return ok ? 0 : 1;
    }
    if (c.paths.size() != 2)
        return 1;
    const QString& from = c.paths.at(0);
    QString to = c.paths.at(1);
    if (name == QLatin1String("cp")) {
        if (QFileInfo(from).isDir() && !recursive)
            return 1;
        return copyRecursively(from, to) ? 0 : 1;
    }
    // As with mv, a target that is a folder receives the source under its own name: moving a.txt
    // to the folder out gives out/a.txt.
    if (QFileInfo(to).isDir())
        to = QDir(to).filePath(QFileInfo(from).fileName());
    // QFile::rename does not replace an existing file, so it is removed beforehand.
    if (QFileInfo::exists(to) && !QFileInfo(to).isDir())
        QFile::remove(to);
    return QFile::rename(from, to) ? 0 : 1;
}

std::atomic<bool> gNetworkInOwnNamespace{false};

struct NetNamespace {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

NetNamespace NetNamespaceOf(const char* path)
{
    struct stat st {};
    if (stat(path, &st) != 0)
        return {};
    // Device and inode number together identify a namespace, so comparing them shows whether two
    // paths lead to the same one.
    return {true, st.st_dev, st.st_ino};
}

// The network namespace the process started in, taken when the program is loaded,
// before any test could have left it.
const NetNamespace gStartNamespace = NetNamespaceOf("/proc/self/ns/net");

// True when the calling thread's network namespace is neither the one the process
// started in nor that of process 1 (where that can be read).
bool inOwnNetworkNamespace()
{
    // Network namespaces belong to threads, so the calling thread's entry is read rather than that
    // of the process.
    const NetNamespace mine = NetNamespaceOf("/proc/thread-self/ns/net");
    // When either namespace can't be determined the answer is no, which keeps the network closed.
    if (!mine.known || !gStartNamespace.known)
        return false;
    auto same = [&](const NetNamespace& other) { return other.known && other.dev == mine.dev && other.ino == mine.ino; };
    return !same(gStartNamespace) && !same(NetNamespaceOf("/proc/1/ns/net"));
}

const QString kMountPoint = QStringLiteral("/mnt");

QString answerPath(const QString& program)
{
    return QDir(sandboxRoot()).filePath(QStringLiteral("host-answers/") + program);
}

// The device names the sandbox's blkid answer lists, each the text before its ":".
QStringList answeredDevices()
{
    QFile file(answerPath(QStringLiteral("blkid")));
    QStringList devices;
    if (!file.open(QIODevice::ReadOnly))
        return devices;
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    for (const QByteArray& line : lines) {
        // A line "/dev/sdb1: TYPE=..." gives "/dev/sdb1"; blank lines are dropped.
        const QString device = QString::fromLocal8Bit(line).section(':', 0, 0).trimmed();
        if (!device.isEmpty())
            devices << device;
    }
    return devices;
}

// Mounts of /mnt in the sandbox's /proc/mounts, edited under one lock: the image
// store's worker and an export on the GUI thread both mount and unmount.
int sandboxMount(const QString& program, const QStringList& args)
{
    static QMutex lock;
    QMutexLocker locker(&lock);
    const QString mounts = systemPath(QStringLiteral("/proc/mounts"));
    QFile file(mounts);
    QStringList lines;
    if (file.open(QIODevice::ReadOnly))
        lines = QString::fromLocal8Bit(file.read(1 << 20)).split('\n', Qt::SkipEmptyParts);
    // The same QFile is opened again below for writing, which needs it closed first. A mounts file
    // that doesn't exist yet simply gives an empty list.
    file.close();
    if (program == QLatin1String("mount")) {
        // Only a device listed in the blkid answer can be mounted, and only at /mnt, so a test
        // controls which drives seem to be plugged in.
        if (args.size() != 2 || args.at(1) != kMountPoint || !answeredDevices().contains(args.at(0)))
            return 32;
        lines << args.at(0) + ' ' + kMountPoint + QStringLiteral(" vfat rw,relatime 0 0");
        QDir().mkpath(systemPath(kMountPoint));
    } else {
        if (args.size() != 1 || args.at(0) != kMountPoint)
            return 32;
        // The newest entry for /mnt is the one removed, so after two mounts it takes two unmounts
        // to clear them.
        int last = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).section(' ', 1, 1) == kMountPoint)
                last = i;
        }
        if (last < 0)
            return 32;
        lines.removeAt(last);
    }
    QDir().mkpath(QFileInfo(mounts).path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 32;
    for (const QString& line : lines)
        file.write(line.toLocal8Bit() + '\n');
    return 0;
}

Captured sandboxCapture(const QString& program, const QStringList& args, int maxBytes)
{
    Captured result;
    // These two are handled before any answer file is considered. They count as run even when they
    // fail; the failure shows in the exit code.
    if (program == QLatin1String("mount") || program == QLatin1String("umount")) {
        logCommand(program, args, "sandbox");
        result.ran = true;
        result.exitCode = sandboxMount(program, args);
        return result;
    }
    QFile answer(answerPath(program));
    // The name becomes a file name under host-answers, so one with a slash is refused rather than
    // followed elsewhere.
    if (program.contains('/') || program.isEmpty() || !answer.open(QIODevice::ReadOnly)) {
        logCommand(program, args, "not-run");
        return result;
    }
    logCommand(program, args, "answered");
    result.ran = true;
    result.exitCode = 0;
    // One byte more than allowed is read to tell a full answer from a cut one: with a limit of
    // 100, 101 bytes mean truncated and exactly 100 do not.
    result.output = answer.read(qint64(maxBytes) + 1);
    if (result.output.size() > maxBytes) {
        result.output.truncate(maxBytes);
        result.truncated = true;
    }
    return result;
}

}  // namespace

bool isPanel()
{
    return qEnvironmentVariable("MOULD_PANEL") == QLatin1String("1");
}

QString sandboxRoot()
{
    return QDir::current().absoluteFilePath(QStringLiteral("sandbox"));
}

QString commandLogPath()
{
    return QDir(sandboxRoot()).filePath(QStringLiteral("host-commands.log"));
}

QString systemPath(const QString& path)
{
    if (isPanel() || !path.startsWith('/'))
        return path;
    for (const QString& prefix : kRerootedPrefixes) {
        // "/etc/hostname" becomes the sandbox's own etc/hostname, while "/etcetera" stays as it is
        // because the prefix must end at a slash.
        if (path == prefix || path.startsWith(prefix + '/'))
            return sandboxRoot() + path;
    }
    return path;
}

QString libraryPath(const QString& soname)
{
    if (soname.isEmpty() || soname.contains('/'))
        return QString();
    if (isPanel())
        return soname;
    return QDir(sandboxRoot()).filePath(QStringLiteral("lib/") + soname);
}

int run(const QString& program, const QStringList& args)
{
    if (isPanel())
        return QProcess::execute(program, args);
    const int done = runFileCommand(program, args);
    // The value -2 means the command was declined, not that it failed, so only other values are
    // passed on as exit codes.
    if (done != -2) {
        logCommand(program, args, "ran");
        return done;
    }
    logCommand(program, args, "not-run");
    // A command that was skipped reports success, so callers carry on as they would on the panel.
    return 0;
}

bool startDetached(const QString& program, const QStringList& args)
{
    if (isPanel())
        return QProcess::startDetached(program, args);
    logCommand(program, args, "not-run(background)");
    return true;
}

Captured capture(const QString& program, const QStringList& args, int waitMs, int maxBytes)
{
    if (!isPanel())
        return sandboxCapture(program, args, maxBytes);
    Captured result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // One deadline covers starting, reading and finishing, so the separate waits below can't add
    // up to more than waitMs; only the clean-up after a kill may take up to a second longer.
    const QDeadlineTimer deadline(std::max(0, waitMs));
    auto gather = [&] {
        const QByteArray chunk = process.readAll();
        // Output beyond the limit is still taken from the process but dropped. With a limit of 100
        // and 90 bytes stored, a chunk of 30 adds 10 and sets truncated.
        const qsizetype room = std::max<qsizetype>(0, maxBytes - result.output.size());
        result.output.append(chunk.left(room));
        if (chunk.size() > room)
            result.truncated = true;
    };
    auto giveUp = [&] {
        process.kill();
        process.waitForFinished(1000);
        // Output gathered so far is thrown away, so a caller never mistakes part of an answer for
        // the whole.
        return Captured{};
    };
    process.start(program, args);
    if (!process.waitForStarted(int(std::max<qint64>(0, deadline.remainingTime()))))
        return giveUp();
    while (process.state() == QProcess::Running) {
        if (deadline.hasExpired())
            return giveUp();
        const int left = int(std::max<qint64>(0, deadline.remainingTime()));
        // Waiting for output also fails when the child has closed its output but still runs, so
        // the remaining time is then spent waiting for it to exit.
        if (!process.waitForReadyRead(left) && process.state() == QProcess::Running &&
            !process.waitForFinished(int(std::max<qint64>(0, deadline.remainingTime()))))
            return giveUp();
        gather();
    }
    // Collects what arrived between the last read and the exit, including all output of a child
    // that ended before the loop began.
    gather();
    if (process.exitStatus() != QProcess::NormalExit)
        return Captured{};
    result.ran = true;
    result.exitCode = process.exitCode();
    return result;
}

bool networkAllowed(const QString& what)
{
    if (isPanel())
        return true;
    // Both tests are needed: the flag records that the program asked for this, and the namespace
    // is checked on each call because another thread may be in a different one.
    if (gNetworkInOwnNamespace.load() && inOwnNetworkNamespace())
        return true;
    // An empty name lets a caller ask without leaving a log entry.
    if (!what.isEmpty())
        logCommand(what, {}, "not-run");
    return false;
}

bool allowNetworkInOwnNamespace()
{
    if (!inOwnNetworkNamespace())
        return false;
    gNetworkInOwnNamespace = true;
    return true;
}

QProcess* startChild(const QString& program, const QStringList& args, QObject* parent)
{
    if (!isPanel()) {
        logCommand(program, args, "not-run(background)");
        return nullptr;
    }
    auto* process = new QProcess(parent);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, args);
    // The caller gets either a started process or null. A started one belongs to parent, or to the
    // caller when parent is null.
    if (!process->waitForStarted(3000)) {
        delete process;
        return nullptr;
    }
    return process;
}

QString hostName()
{
    if (!isPanel()) {
        QFile file(systemPath(QStringLiteral("/etc/hostname")));
        if (file.open(QIODevice::ReadOnly)) {
            // Only the first line of at most 256 bytes counts; an empty or missing file falls
            // through to the machine's real name.
            const QString name = QString::fromUtf8(file.read(256)).section('\n', 0, 0).trimmed();
            if (!name.isEmpty())
                return name;
        }
    }
    return QHostInfo::localHostName();
}

}  // namespace Host
