/*
 * Carries bytes over a serial line through one non-blocking descriptor, where fd at -1 means
 * closed. A failed open leaves fd at -1 but keeps the device name, so reopen can try the same path
 * later. Both bytesAvailable and read report 0 for an idle line as well as for an error, so a
 * caller cannot tell the two apart from the count.
 */
#include "core/ioport.h"

#include "core/ioframes.h"
#include "core/cycleglobals.h"
#include "platform/host.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <glog/logging.h>

TtyPort* gpCom = nullptr;

TtyPort::~TtyPort()
{
    if (fd >= 0)
        ::close(fd);
}

bool TtyPort::open(const QString& device)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    name = device;
    // Non-blocking: a pass must never wait on the line, it only takes what is there.
    const int f = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0)
        return false;
    termios tio{};
    if (::tcgetattr(f, &tio) != 0) {
        ::close(f);
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    // CSIZE is a mask of several bits, so it must be cleared before CS8 is set in it.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(f, TCSANOW, &tio) != 0) {
        ::close(f);
        return false;
    }
    // Whatever the line held before we took it belongs to nobody.
    ::tcflush(f, TCIOFLUSH);
    // The member is set only after the set-up has succeeded, so a failure before this point leaves
    // the port closed.
    fd = f;
    return true;
}

int TtyPort::bytesAvailable()
{
    if (fd < 0)
        return 0;
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0)
        return 0;
    return n > 0 ? n : 0;
}

int TtyPort::read(unsigned char* data, int max)
{
    if (fd < 0 || max <= 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(fd, data, size_t(max));
        if (got >= 0)
            return int(got);
        // Only a call interrupted by a signal is repeated; EAGAIN on an empty queue ends as 0.
        if (errno != EINTR)
            return 0;
    }
}

int TtyPort::write(const unsigned char* data, int len)
{
    if (fd < 0)
        return -1;
    int done = 0;
    // The driver may take part of a frame: if 6 of 10 bytes go out, the next call offers the
    // remaining 4 from data + 6.
    while (done < len) {
        const ssize_t put = ::write(fd, data + done, size_t(len - done));
        if (put > 0) {
            done += int(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        // A full output queue or a vanished device: the frame is lost, and the
        // next differing echo asks for the outputs again.
        return done > 0 ? done : -1;
    }
    return done;
}

bool TtyPort::reopen()
{
    return !name.isEmpty() && open(name);
}

TtyPort* ComInit()
{
    if (gpCom)
        return gpCom;
    gpCom = new TtyPort;
    const QString device = Host::systemPath(QStringLiteral("/dev/ttyS%1").arg(gisCOM));
    if (!gpCom->open(device))
        LOG(WARNING) << "I/O board port " << device.toStdString() << " did not open";
    return gpCom;
}

void ComSend(int cmd, int value)
{
    if (gpCom)
        SendRequest(*gpCom, cmd, value);
}
