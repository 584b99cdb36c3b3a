/*
 * Broadcasts one ARP request on a raw packet socket and watches that interface for a reply from
 * the probed address until the wait runs out. Failures while the socket is set up give
 * kArpUnknown; later ones give kArpAnswered, so an address is called silent only after the wait
 * has passed with no matching reply.
 */
#include "camera/arping.h"

#include "camera/GevDiscovery.h"
#include "platform/host.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Atomic, so SetArpWait can be called while a probe runs; a probe reads it once, after sending.
std::atomic<int> gArpWaitMs{kArpWaitMs};
}  // namespace

void SetArpWait(int ms)
{
    gArpWaitMs = ms > 0 ? ms : kArpWaitMs;
}

void MakeArpRequest(unsigned char out[60], uint32_t probedIp, uint32_t ownIp, const unsigned char ownMac[6])
{
    std::memset(out, 0, 60);
    std::memset(out, 0xFF, 6);
    std::memcpy(out + 6, ownMac, 6);
    // Write16 puts plain values in big-endian order; the two addresses are copied as they are,
    // being in network order already.
    Gvcp::Write16(out + 12, ETH_P_ARP);
    Gvcp::Write16(out + 14, 1);       // Ethernet
    Gvcp::Write16(out + 16, ETH_P_IP);
    out[18] = 6;
    out[19] = 4;
    Gvcp::Write16(out + 20, 1);       // request
    std::memcpy(out + 22, ownMac, 6);
    std::memcpy(out + 28, &ownIp, 4);
    // target MAC (32..37) stays zero
    std::memcpy(out + 38, &probedIp, 4);
}

int arpping(uint32_t probedIp, uint32_t ownIp, const unsigned char ownMac[6], const char* interfaceName)
{
    if (!Host::networkAllowed(QString()))
        return kArpUnknown;
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ARP));
    if (fd < 0)
        return kArpUnknown;
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        close(fd);
        return kArpUnknown;
    }
    int result = kArpSilent;
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_protocol = htons(ETH_P_ARP);
    to.sll_ifindex = int(if_nametoindex(interfaceName));
    to.sll_halen = 6;
    std::memset(to.sll_addr, 0xFF, 6);
    unsigned char frame[60];
    MakeArpRequest(frame, probedIp, ownIp, ownMac);
    // Only answers that came in on the probed interface count.
    sockaddr_ll here{};
    here.sll_family = AF_PACKET;
    here.sll_protocol = htons(ETH_P_ARP);
    here.sll_ifindex = to.sll_ifindex;
    // An unknown interface name gives index 0, which bind would take as all interfaces, so it is
    // refused first.
    if (to.sll_ifindex == 0 || bind(fd, reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 ||
        sendto(fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) != ssize_t(sizeof frame)) {
        close(fd);
        return kArpAnswered;
    }
    const uint32_t wait = uint32_t(gArpWaitMs.load());
    const uint32_t started = GetTickCount();
    for (;;) {
        // Only the time left is waited for: with a wait of 1000 ms and 300 gone, poll gets 700.
        // Other ARP traffic thus cannot stretch the probe.
        const uint32_t waited = GetTickCount() - started;
        if (waited >= wait)
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(wait - waited));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            result = kArpAnswered;
            break;
        }
        if (ready == 0)
            break;
        unsigned char in[1600];
        const ssize_t n = recv(fd, in, sizeof in, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            result = kArpAnswered;
            break;
        }
        // 42 bytes are the 14 of the Ethernet header and the 28 of ARP. The reply must name the
        // probed address as sender (28) and our MAC as target (32), or replies between other hosts
        // would count.
        if (n >= 42 && in[12] == 0x08 && in[13] == 0x06 && in[20] == 0 && in[21] == 2 &&
            std::memcmp(in + 32, ownMac, 6) == 0 && std::memcmp(in + 28, &probedIp, 4) == 0) {
            result = kArpAnswered;
            break;
        }
    }
    close(fd);
    return result;
}
