// iosim: a simulated I/O board on a pseudo-terminal.
//
//   iosim [--link PATH]
//
// Prints "pty <slave device>" once the board listens, and with --link makes PATH a
// symbolic link to that device ("/dev/ttyS0" becomes sandbox/dev/ttyS0 of the working
// directory, where the application looks for its board outside the panel). The link
// must lie inside the working directory and is removed again at the end.
//
// Line commands on standard input ("help" lists them) set the inputs, show the
// outputs and make the board silent or noisy. Every change of the output word the
// board holds is printed as "out 0x...". The board runs until "quit", SIGINT or
// SIGTERM; the end of standard input does not stop it.

#include "simboard.h"

#include "platform/host.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

void Print(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void WriteAll(int fd, const std::vector<unsigned char>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += size_t(put);
        } else if (put < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // nobody reads the line: what does not fit is lost, as on a wire
        }
    }
}

// Makes link a symbolic link to target. Only inside the working directory, and only
// over an earlier symbolic link, never over a real file.
bool MakeLink(const QString& requested, const QString& target, QString* made)
{
    const QString path = QDir::current().absoluteFilePath(Host::systemPath(requested));
    const QString clean = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(QDir::currentPath());
    if (!clean.startsWith(root + '/')) {
        std::fprintf(stderr, "iosim: %s is outside the working directory; not linked\n", qPrintable(clean));
        return false;
    }
    const QFileInfo info(clean);
    if (info.exists() && !info.isSymLink()) {
        std::fprintf(stderr, "iosim: %s exists and is not a link; not replaced\n", qPrintable(clean));
        return false;
    }
    if (info.isSymLink())
        QFile::remove(clean);
    QDir().mkpath(info.path());
    if (::symlink(target.toLocal8Bit().constData(), clean.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "iosim: cannot link %s: %s\n", qPrintable(clean), std::strerror(errno));
        return false;
    }
    *made = clean;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QString link;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--link" && i + 1 < argc) {
            link = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: iosim [--link PATH]\n");
            return 2;
        }
    }

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "iosim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char* slaveName = ::ptsname(master);
    if (!slaveName) {
        std::fprintf(stderr, "iosim: no pseudo-terminal name\n");
        return 1;
    }
    const std::string slave = slaveName;

    // Holding the slave open keeps the master readable while the application is not
    // attached, and lets the line start raw: no echo, no line editing of frames.
    const int slaveFd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd >= 0) {
        termios tio{};
        if (::tcgetattr(slaveFd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slaveFd, TCSANOW, &tio);
        }
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    QString made;
    if (!link.isEmpty() && !MakeLink(link, QString::fromStdString(slave), &made))
        return 1;

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Print("pty " + slave);
    if (!made.isEmpty())
        Print("link " + made.toStdString());

    SimBoard board;
    std::string line;
    bool stdinOpen = true;
    bool quit = false;
    while (!quit && !gStop) {
        pollfd fds[2] = {{master, POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 200);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            unsigned char buf[512];
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got > 0) {
                WriteAll(master, board.Receive(buf, int(got)));
                for (int word : board.TakeOutputChanges())
                    Print("out " + WordText(word));
            }
        }
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[256];
            const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
            if (got <= 0) {
                stdinOpen = false;
            } else {
                line.append(buf, size_t(got));
                size_t nl;
                while (!quit && (nl = line.find('\n')) != std::string::npos) {
                    for (const std::string& reply : board.Command(line.substr(0, nl), &quit))
                        Print(reply);
                    line.erase(0, nl + 1);
                }
            }
        }
    }

    if (!made.isEmpty() && QFileInfo(made).isSymLink() &&
        QFileInfo(made).symLinkTarget() == QString::fromStdString(slave))
        QFile::remove(made);
    if (slaveFd >= 0)
        ::close(slaveFd);
    ::close(master);
    return 0;
}
