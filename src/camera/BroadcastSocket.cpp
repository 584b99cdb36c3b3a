#include "camera/BroadcastSocket.h"

#include "platform/host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int OpenBroadcastUdp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool BindTo(int fd, uint32_t ip, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

void CloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

}  // namespace

CBroadcastSocket::CBroadcastSocket(uint32_t localIp_, uint16_t port_) : localIp(localIp_), port(port_)
{
    Init();
}

CBroadcastSocket::~CBroadcastSocket()
{
    CloseIfOpen(sendSocket);
    CloseIfOpen(recvSocket);
}

void CBroadcastSocket::Init()
{
    // A local port above 10000 drawn at random; the receive socket takes it on the
    // broadcast address, the send socket on the interface address.
    static thread_local std::minstd_rand draw{std::random_device{}()};
    int failedBinds = 0;
    while (failedBinds < 1000) {
        recvSocket = OpenBroadcastUdp();
        sendSocket = OpenBroadcastUdp();
        if (recvSocket < 0 || sendSocket < 0)
            break;
        bool bound = false;
        while (failedBinds < 1000) {
            uint16_t candidate;
            do
                candidate = uint16_t(draw() & 0xFFFF);
            while (candidate <= 10000);
            if (!BindTo(recvSocket, INADDR_BROADCAST, candidate)) {
                ++failedBinds;
                continue;
            }
            if (BindTo(sendSocket, localIp, candidate)) {
                boundPort = candidate;
                bound = true;
            } else {
                ++failedBinds;
            }
            break;
        }
        if (bound)
            break;
        CloseIfOpen(sendSocket);
        CloseIfOpen(recvSocket);
    }
    if (boundPort == 0) {
        CloseIfOpen(sendSocket);
        CloseIfOpen(recvSocket);
    }
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    destination.sin_port = htons(port);
}

int CBroadcastSocket::send(const void* data, int length)
{
    if (sendSocket < 0 || !Host::networkAllowed(QString()))
        return -1;
    return int(sendto(sendSocket, data, size_t(length), 0, reinterpret_cast<const sockaddr*>(&destination),
                      sizeof destination));
}

int CBroadcastSocket::recv(void* buffer, int size)
{
    if (recvSocket < 0 || sendSocket < 0)
        return -1;
    // A device may answer by broadcast or to the asking address (the discovery flag
    // only permits the broadcast): both sockets are heard. When both hold a datagram
    // they are taken in turn, so a stream on one cannot starve the other.
    pollfd p[2] = {{recvSocket, POLLIN, 0}, {sendSocket, POLLIN, 0}};
    if (poll(p, 2, kReceiveWaitMs) <= 0)
        return 0;
    const int first = preferSendSocket ? 1 : 0;
    for (int k = 0; k < 2; ++k) {
        const pollfd& ready = p[(first + k) % 2];
        if (!(ready.revents & POLLIN))
            continue;
        preferSendSocket = ready.fd == recvSocket;
        const ssize_t n = ::recv(ready.fd, buffer, size_t(size), 0);
        return n > 0 ? int(n) : 0;
    }
    return 0;
}
